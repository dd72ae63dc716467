/*
 * Checks kar_file, which turns one file name into eight texts (name, size, date, time and four
 * flags) or into nil. Tests put files on drive C:, shape their times, permissions and attributes
 * on the host, then compare the handler's texts through info, or look for nil through call. The
 * formatters of packed dates and times are also called directly, because some of the words tried
 * there have fields that no real file time produces. The last test makes an allocation fail and
 * compares the number of live result buffers before and after.
 */
#include "files/file_info.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dos/machine.h"
#include "files/file_stamp.h"
#include "fixture_files.h"
#include "support/handler_calls.h"
#include "support/dos_fixture.h"

namespace {

using testing_support::call;
using testing_support::strs;
using testing_support::texts_of;
using Info = std::vector<std::string>;

class FileInfo : public testing_support::DosFixture {
 protected:
  // The zone is set before the base fixture starts, so the whole test runs in UTC. set_mtime takes
  // UTC while the handler shows local time; in another zone the expected hours would be off.
  void SetUp() override {
    files_tests::use_utc();
    DosFixture::SetUp();
  }
  // Callers that index the result first assert a size of 8 where a failure is plausible, since
  // indexing an empty vector is undefined.
  Info info(const std::string& arg) { return texts_of(call(kar_file, strs({arg}))); }
};

TEST_F(FileInfo, WorkedExample) {
  std::string path = c_drive.write("acad.pgp", std::string(512, 'x'));
  files_tests::set_mtime(path, 1993, 3, 15, 14, 5, 32);
  // Taking the write bits away comes last: the content is already written, and chmod leaves the
  // modification time alone.
  files_tests::make_read_only(path);
  const Info expected = {"ACAD.PGP", "512", "03-15-1993", "02:05:32p", "R", "-", "-", "A"};
  // Three spellings reach the same file: relative, with a drive and backslash, and in lower case
  // with a slash. The name is bare and in capitals for each.
  EXPECT_EQ(info("acad.pgp"), expected);
  EXPECT_EQ(info("C:\\ACAD.PGP"), expected);
  EXPECT_EQ(info("c:/acad.pgp"), expected);
}

TEST_F(FileInfo, FlagsOfHiddenSystemAndPlainFiles) {
  struct Case {
    const char* name;
    // Bit 0x01 is read-only, 0x02 hidden, 0x04 system and 0x20 archive, so 0x27 sets all four
    // flags and 0x22 gives H and A.
    unsigned attrib;
    Info flags;
  };
  const Case cases[] = {
      {"HID.TXT", 0x22, {"-", "H", "-", "A"}}, {"SYS.TXT", 0x04, {"-", "-", "S", "-"}},
      {"ALL.TXT", 0x27, {"R", "H", "S", "A"}}, {"NONE.TXT", 0x00, {"-", "-", "-", "-"}},
      {"ARC.TXT", 0x20, {"-", "-", "-", "A"}},
  };
  for (const Case& c : cases) {
    std::string path = c_drive.write(c.name, "");
    // The read-only bit is kept out of the stored attribute and expressed by host permissions
    // instead: 0x27 is stored as 0x26. The order matters, as setting a user attribute needs write
    // permission on the file.
    files_tests::set_dos_attrib(path, c.attrib & ~0x01u);
    if ((c.attrib & 0x01) != 0) files_tests::make_read_only(path);
    Info got = info(c.name);
    ASSERT_EQ(got.size(), 8u) << "name=" << c.name;
    EXPECT_EQ(got[0], c.name);
    EXPECT_EQ(Info(got.begin() + 4, got.end()), c.flags) << "name=" << c.name;
  }
}

TEST_F(FileInfo, TimesAroundNoonMidnightAndLeapDays) {
  struct Case {
    int year, month, day, hour, minute, second;
    const char* date;
    const char* time;
  };
  // The hour is shown modulo 12 with no special case for 12, so 12:30 is "00:30:10p" and 00:15 is
  // "00:15:00a"; the letter alone tells them apart. Odd seconds lose one, as 11:59:59 becomes
  // 11:59:58.
  const Case cases[] = {
      {1994, 6, 1, 12, 30, 10, "06-01-1994", "00:30:10p"},
      {1994, 6, 1, 0, 15, 0, "06-01-1994", "00:15:00a"},
      {1994, 6, 1, 23, 59, 58, "06-01-1994", "11:59:58p"},
      {1994, 6, 1, 9, 7, 31, "06-01-1994", "09:07:30a"},  // two-second steps
      {1994, 6, 1, 12, 0, 0, "06-01-1994", "00:00:00p"},
      {1994, 6, 1, 11, 59, 59, "06-01-1994", "11:59:58a"},
      {1994, 6, 1, 13, 0, 0, "06-01-1994", "01:00:00p"},
      {1980, 1, 1, 0, 0, 0, "01-01-1980", "00:00:00a"},
      {1979, 12, 31, 23, 59, 59, "01-01-1980", "00:00:00a"},  // before DOS time began
      {2000, 2, 29, 12, 0, 0, "02-29-2000", "00:00:00p"},
      {2024, 2, 29, 23, 59, 58, "02-29-2024", "11:59:58p"},
      {2107, 12, 31, 23, 59, 58, "12-31-2107", "11:59:58p"},
  };
  std::string path = c_drive.write("T.DAT", "");
  for (const Case& c : cases) {
    files_tests::set_mtime(path, c.year, c.month, c.day, c.hour, c.minute, c.second);
    Info got = info("t.dat");
    ASSERT_EQ(got.size(), 8u);
    EXPECT_EQ(got[2], c.date) << c.year << "-" << c.month << "-" << c.day;
    EXPECT_EQ(got[3], c.time) << c.hour << ":" << c.minute << ":" << c.second;
  }
}

TEST_F(FileInfo, PackedWordsAsShown) {
  struct Case {
    uint16_t date, time;
    const char* date_text;
    const char* time_text;
  };
  // In 0xFFFF the month is 15, the day 31 and the year 1980 + 127. Hour 31 leaves 7 modulo 12 and
  // counts as afternoon, minute 63 stays, and 31 steps make 62 seconds.
  const Case cases[] = {
      {0, 0, "00-00-1980", "00:00:00a"},
      {(13 << 9) | (3 << 5) | 15, (14 << 11) | (5 << 5) | 16, "03-15-1993", "02:05:32p"},
      {0xFFFF, 0xFFFF, "15-31-2107", "07:63:62p"},  // out-of-range fields are shown as they are
      {(20 << 9) | (2 << 5) | 29, (12 << 11) | (59 << 5) | 29, "02-29-2000", "00:59:58p"},
  };
  for (const Case& c : cases) {
    char date[files::kStampTextSize], time[files::kStampTextSize];
    files::format_file_date(c.date, date);
    files::format_file_time(c.time, time);
    EXPECT_STREQ(date, c.date_text) << "date=" << c.date;
    EXPECT_STREQ(time, c.time_text) << "time=" << c.time;
  }
}

TEST_F(FileInfo, SizesOfAnyLength) {
  struct Case {
    const char* name;
    off_t size;
    const char* text;
  };
  // The sizes surround the limits of 31 and 32 bits. Cut to 32 bits, 4294967296 + 5 would read as
  // 5.
  const Case cases[] = {
      {"EMPTY.DAT", 0, "0"},
      {"TWO.DAT", 2147483647, "2147483647"},
      {"TWOGIB.DAT", 2147483648, "2147483648"},  // "%ld" of the 32-bit field showed it negative
      {"FOUR.DAT", 4294967296 + 5, "4294967301"},
      {"HUGE.DAT", 5497558138880, "5497558138880"},  // 5 TiB, sparse
  };
  for (const Case& c : cases) {
    std::string path = c_drive.write(c.name, "");
    // truncate lengthens the file without writing data, so the largest case needs hardly any disk
    // space where files may be sparse.
    ASSERT_EQ(truncate(path.c_str(), c.size), 0) << path;
    Info got = info(c.name);
    ASSERT_EQ(got.size(), 8u) << "name=" << c.name;
    EXPECT_EQ(got[1], c.text) << "name=" << c.name;
  }
}

TEST_F(FileInfo, NamesComeBackBareAndInCapitals) {
  c_drive.write("SUB/Long File Name.txt", "abc");
  c_drive.write("SUB/lower.txt", "");
  // The short alias is both accepted and returned, not the long name. The size 3 proves that the
  // right file was found, as its neighbour is empty.
  Info got = info("c:\\sub\\longfi~1.txt");
  ASSERT_EQ(got.size(), 8u);
  EXPECT_EQ(got[0], "LONGFI~1.TXT");
  EXPECT_EQ(got[1], "3");
  EXPECT_EQ(info("sub/LOWER.TXT")[0], "LOWER.TXT");
  ASSERT_EQ(machine->change_dir("C:\\SUB"), 0);
  EXPECT_EQ(info("lower.txt")[0], "LOWER.TXT");
}

TEST_F(FileInfo, WildcardsReportTheFirstEntryIfItIsAFile) {
  c_drive.write("A.TXT", "");
  c_drive.write("B.TXT", "");
  c_drive.write("SUB/C.TXT", "");
  EXPECT_EQ(info("*.txt")[0], "A.TXT");
  // One question mark stands for a one-letter base name, so the folder SUB cannot match.
  EXPECT_EQ(info("?.*")[0], "A.TXT");
  // Below a root the first entry of *.* is "." and a directory gives nil, although files match.
  EXPECT_TRUE(call(kar_file, strs({"sub\\*.*"})).is_nil());
  EXPECT_EQ(info("sub\\*.txt")[0], "C.TXT");
}

TEST_F(FileInfo, FailuresGiveNil) {
  c_drive.write("A.TXT", "");
  c_drive.mkdir("SUB");
  // A folder with an extension looks like a file name, so the attribute has to decide.
  c_drive.mkdir("ACAD.DIR");
  const std::vector<wire::Chain> bad = {
      {},
      {wire::Node::shrt(1)},
      strs({"a.txt", "a.txt"}),  // a second argument, although the first names a file
      strs({"sub"}),
      strs({"acad.dir"}),
      strs({"c:\\"}),
      strs({"nosuch.txt"}),
      strs({"c:\\nosuch\\a.txt"}),
      strs({"q:\\a.txt"}),
  };
  for (const wire::Chain& args : bad) {
    // The message tests for an empty list first because args[0] does not exist there.
    EXPECT_TRUE(call(kar_file, args).is_nil())
        << "arg=" << (args.empty() ? "<none>" : args[0].text);
  }
}

TEST_F(FileInfo, LengthBoundOfTheArgument) {
  c_drive.write("A.TXT", "");
  std::string dots = ".";
  while (dots.size() < 250) dots += "\\.";  // 251 characters naming the current directory
  EXPECT_EQ(info(dots.substr(0, 251) + "\\A.TXT").size(), 8u);   // 257 characters
  EXPECT_EQ(info("C:" + dots.substr(0, 251) + "\\A.TXT").size(), 8u);  // 259
  // All three paths name A.TXT in the root, so length alone decides. 259 characters and the
  // terminator fill 260 bytes; one more character is refused.
  EXPECT_TRUE(call(kar_file, strs({"C:\\" + dots.substr(0, 251) + "\\A.TXT"})).is_nil());  // 260
}

TEST_F(FileInfo, ShortOfMemoryGivesNil) {
  c_drive.write("A.TXT", "");
  long before = host::live_result_buffers();
  host::fail_result_buffer(1);
  host::CallOutcome outcome = call(kar_file, strs({"a.txt"}));
  // The seam is turned off before the checks so that the later info call can allocate and show
  // that the handler recovers.
  host::fail_result_buffer(0);
  EXPECT_TRUE(outcome.is_nil());
  EXPECT_EQ(host::live_result_buffers(), before);
  EXPECT_EQ(info("a.txt").size(), 8u);
  EXPECT_EQ(host::live_result_buffers(), before);
}

}  // namespace
