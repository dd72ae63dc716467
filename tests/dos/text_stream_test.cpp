// Text streams in DOS text mode: line ends, Ctrl-Z, buffering, exclusive create, errors.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include <fcntl.h>

#include "dos/machine.h"
#include "dos/text_file.h"
#include "support/dos_fixture.h"

namespace {

using testing_support::DosFixture;

class TextStreamTest : public DosFixture {
 protected:
  /// Everything fgetc delivers from `path`, or "(null)" when it cannot be opened.
  std::string read_all(const char* path) {
    dos::TextFile* f = machine->fopen(path, "r");
    if (f == nullptr) return "(null)";
    std::string out;
    for (int c; (c = machine->fgetc(f)) != -1;) out.push_back(static_cast<char>(c));
    EXPECT_EQ(machine->fgetc(f), -1);  // the end stays the end
    EXPECT_EQ(machine->fclose(f), 0);
    return out;
  }
};

TEST_F(TextStreamTest, ReadingFoldsLineEndsAndStopsAtCtrlZ) {
  struct Case {
    std::string disk, text;
  } const cases[] = {
      {"a\r\nb\r\n", "a\nb\n"},
      {"a\nb\n", "a\nb\n"},  // a lone LF is a line end too
      {"a\rb", "a\rb"},      // a CR not followed by LF is a character
      {"a\r\r\nb", "a\r\nb"},
      {"last line", "last line"},  // no line end at the end
      {"a\r", "a\r"},
      {"text\x1a"
       "after",
       "text"},  // Ctrl-Z ends the text
      {"a\r\x1a\r\n", "a\r"},
      {"\x1a", ""},
      {"", ""},
      {std::string("nul\0byte", 8), std::string("nul\0byte", 8)},
      {"\xff\x80", "\xff\x80"},
  };
  for (const Case& c : cases) {
    c_drive.write("IN.TXT", c.disk);
    EXPECT_EQ(read_all("C:\\IN.TXT"), c.text) << "disk=" << testing::PrintToString(c.disk);
  }
}

TEST_F(TextStreamTest, LineEndAcrossTheBufferBoundary) {
  // The CR is the last byte of the first 64 KiB block, the LF the first of the next.
  const std::string head(64 * 1024 - 1, 'x');
  c_drive.write("BIG.TXT", head + "\r\ny\rz");
  EXPECT_EQ(read_all("C:\\BIG.TXT"), head + "\ny\rz");
}

TEST_F(TextStreamTest, WritingTurnsLineEndsIntoCrLf) {
  dos::TextFile* f = machine->fopen("C:\\OUT.INI", "w");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(machine->fprintf(f, "%s\n", "[Colors]"), 9);
  EXPECT_EQ(machine->fprintf(f, "%s=%s\n", "Key", "value"), 10);
  const std::string long_value(3000, 'v');
  EXPECT_EQ(machine->fprintf(f, "Long=%s\n", long_value.c_str()), 3006);
  EXPECT_TRUE(machine->fputs(f, "no end"));
  EXPECT_EQ(machine->fgetc(f), -1);  // not a reading stream
  ASSERT_EQ(machine->fclose(f), 0);
  EXPECT_EQ(c_drive.read("OUT.INI"), "[Colors]\r\nKey=value\r\nLong=" + long_value + "\r\nno end");
}

TEST_F(TextStreamTest, LongStreamRoundTrip) {
  dos::TextFile* f = machine->fopen("C:\\LONG.TXT", "w");
  ASSERT_NE(f, nullptr);
  std::string want;
  for (int i = 0; i < 20000; ++i) {
    const std::string line = "line " + std::to_string(i) + "\n";
    ASSERT_TRUE(machine->fputs(f, line));
    want += line;
  }
  ASSERT_EQ(machine->fclose(f), 0);
  EXPECT_EQ(read_all("C:\\LONG.TXT"), want);
}

TEST_F(TextStreamTest, OpenModes) {
  c_drive.write("Exists.txt", "old content");
  // "w" empties the file and keeps its host name.
  dos::TextFile* f = machine->fopen("C:\\EXISTS.TXT", "w");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(machine->fclose(f), 0);
  EXPECT_EQ(c_drive.read("Exists.txt"), "");
  // "wx" creates only what does not exist.
  EXPECT_EQ(machine->fopen("C:\\EXISTS.TXT", "wx"), nullptr);
  EXPECT_EQ(machine->last_error(), 80);
  f = machine->fopen("C:\\NEW.TXT", "wx");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(machine->fputs(f, "n\n"));
  ASSERT_EQ(machine->fclose(f), 0);
  EXPECT_EQ(c_drive.read("NEW.TXT"), "n\r\n");
  // "r" needs the file; unknown modes are refused.
  EXPECT_EQ(machine->fopen("C:\\MISSING.TXT", "r"), nullptr);
  EXPECT_EQ(machine->last_error(), 2);
  EXPECT_EQ(machine->fopen("C:\\NEW.TXT", "a"), nullptr);
  EXPECT_EQ(machine->fclose(nullptr), -1);
}

TEST_F(TextStreamTest, ReadOnlyFileIsNotRewritten) {
  const std::string host = c_drive.write("RO.INI", "[A]\r\n");
  ASSERT_EQ(chmod(host.c_str(), 0444), 0);
  EXPECT_EQ(machine->fopen("C:\\RO.INI", "w"), nullptr);
  EXPECT_EQ(machine->last_error(), 5);
  EXPECT_EQ(c_drive.read("RO.INI"), "[A]\r\n");
  EXPECT_EQ(read_all("C:\\RO.INI"), "[A]\n");
}

TEST_F(TextStreamTest, FcloseReportsAFailedWrite) {
  // In a child: the file-size limit makes the writes fail with EFBIG, as a full disk would.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{100000, 100000};
    setrlimit(RLIMIT_FSIZE, &limit);
    dos::TextFile* f = machine->fopen("C:\\FULL.TXT", "w");
    if (f == nullptr) _exit(10);
    bool all_ok = true;
    for (int i = 0; i < 5000; ++i)
      all_ok = machine->fputs(f, std::string(99, 'x') + "\n") && all_ok;
    const int closed = machine->fclose(f);
    _exit(all_ok ? 11 : closed == -1 ? 0 : 12);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10 no stream, 11 no write failed, 12 fclose said 0";
}

TEST_F(TextStreamTest, FcloseReportsAFailedRead) {
  // Reading a folder's descriptor fails with EISDIR: the text ends at once, and fclose must say
  // it was an error, not the end of the file, or a rewrite would copy a truncated text.
  const int fd = ::open(c_drive.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  auto* f = new dos::TextFile(dos::UniqueFd(fd), false);
  EXPECT_EQ(machine->fgetc(f), -1);
  EXPECT_TRUE(f->failed());
  EXPECT_EQ(machine->fclose(f), -1);
}

TEST_F(TextStreamTest, FcloseStampsTheVirtualClock) {
  dos::Date d;
  d.year = 1993;
  d.month = 12;
  d.day = 25;
  ASSERT_EQ(machine->set_date(d), 0);
  dos::TextFile* f = machine->fopen("C:\\XMAS.TXT", "w");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(machine->fclose(f), 0);
  struct stat st {};
  ASSERT_EQ(stat((c_drive / "XMAS.TXT").c_str(), &st), 0);
  tm t{};
  localtime_r(&st.st_mtime, &t);
  EXPECT_EQ(t.tm_year + 1900, 1993);
  EXPECT_EQ(t.tm_mon + 1, 12);
  EXPECT_EQ(t.tm_mday, 25);
}

}  // namespace
