/*
 * Drives the directory handlers in process against two temporary folders mounted as C: and D:. An
 * argument chain goes through call, which also checks the status and the number of values; the
 * returned text is compared first, then the effect is checked on its own, on the host's folders or
 * through the machine's current directories. The handlers get no machine as an argument, so they
 * depend on the one the fixture has installed. A refusal reads as nil, and the failure tests also
 * look for traces of a half-done change.
 */
#include "paths/work_dirs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/handler_calls.h"
#include "support/dos_fixture.h"

namespace {

namespace fs = std::filesystem;
using testing_support::call;
using testing_support::strs;
using testing_support::value_text;

class WorkDirs : public testing_support::DosFixture {
 protected:
  void SetUp() override {
    DosFixture::SetUp();
    c_drive.mkdir("TEMP");
    c_drive.mkdir("ACAD/SUB");
    c_drive.write("FULL/FILE.TXT", "x");
    d_drive.mkdir("WORK");
  }
  // Drive 0 means the current drive; otherwise 3 is C: and 4 is D:. A failed lookup gives a text
  // that no path equals, so the comparison fails visibly.
  std::string cwd(int drive = 0) {
    char buf[256];
    return machine->current_dir_of(drive, buf, sizeof buf) ? buf : "<bad drive>";
  }
};

TEST_F(WorkDirs, MakeDirReturnsThePathAsUsed) {
  EXPECT_EQ(value_text(call(kar_mkdir, strs({"c:/temp/new"}))), "C:\\TEMP\\NEW");
  EXPECT_TRUE(fs::is_directory(c_drive / "TEMP/NEW"));
  EXPECT_EQ(value_text(call(kar_mkdir, strs({"rel"}))), "REL");  // not made absolute
  EXPECT_TRUE(fs::is_directory(c_drive / "REL"));
  EXPECT_EQ(value_text(call(kar_mkdir, strs({"d:work\\x"}))), "D:WORK\\X");
  EXPECT_TRUE(fs::is_directory(d_drive / "WORK/X"));
  // Capitals of a to z only: bytes from 0x80 up are valid in DOS names and stay as they are.
  EXPECT_EQ(value_text(call(kar_mkdir, strs({"\xe4x`"}))), "\xe4X`");
  EXPECT_TRUE(fs::is_directory(c_drive / "\xe4X`"));
  // The result keeps the trailing separator, turned into a backslash, while the stored current
  // directory has none.
  EXPECT_EQ(value_text(call(kar_chdir, strs({"\xe4x`/"}))), "\xe4X`\\");
  EXPECT_EQ(cwd(), "C:\\\xe4X`");
}

TEST_F(WorkDirs, MakeDirFailures) {
  // The first four are an existing directory, a missing parent, a drive that is not mounted and a
  // name taken by a file. Parents are not made on the way, which the NOSUCH check confirms.
  const char* cases[] = {"c:\\temp", "c:\\nosuch\\new", "e:\\new", "full\\file.txt", ""};
  for (const char* arg : cases)
    EXPECT_EQ(value_text(call(kar_mkdir, strs({arg}))), "nil") << "arg=" << arg;
  EXPECT_FALSE(fs::exists(c_drive / "NOSUCH"));
}

TEST_F(WorkDirs, ChangeDirSetsTheDriveItNames) {
  EXPECT_EQ(value_text(call(kar_chdir, strs({"acad/sub"}))), "ACAD\\SUB");
  EXPECT_EQ(cwd(), "C:\\ACAD\\SUB");
  EXPECT_EQ(value_text(call(kar_chdir, strs({".."}))), "..");
  EXPECT_EQ(cwd(), "C:\\ACAD");
  // C: and D: keep separate current directories, so naming D: moves only the one on D:.
  EXPECT_EQ(value_text(call(kar_chdir, strs({"d:\\work"}))), "D:\\WORK");
  EXPECT_EQ(cwd(4), "D:\\WORK");
  EXPECT_EQ(machine->current_drive(), 3);  // C: stays current
  EXPECT_EQ(cwd(), "C:\\ACAD");
}

TEST_F(WorkDirs, ChangeDirFailuresChangeNothing) {
  ASSERT_EQ(machine->change_dir("C:\\ACAD"), 0);
  // The last case goes from C:\ACAD into SUB, back to ACAD, up to the root and then one step too
  // far. The whole path fails, and no part of the walk may stick.
  const char* cases[] = {"nosuch", "c:\\full\\file.txt", "e:\\", "\\..", "sub\\..\\..\\.."};
  for (const char* arg : cases) {
    EXPECT_EQ(value_text(call(kar_chdir, strs({arg}))), "nil") << "arg=" << arg;
    EXPECT_EQ(cwd(), "C:\\ACAD") << "arg=" << arg;
  }
  ASSERT_EQ(machine->change_dir("C:\\"), 0);
  EXPECT_EQ(value_text(call(kar_chdir, strs({".."}))), "nil");  // at the root
  EXPECT_EQ(cwd(), "C:\\");
}

TEST_F(WorkDirs, DirectoryBufferHolds255Characters) {
  // Starting at 1 character and adding 2 a round, 127 rounds give exactly 255. A dot names the
  // directory it stands in, so the path stays valid however long it grows, and the extra backslash
  // is refused for length alone.
  std::string dots = ".";
  while (dots.size() < 255) dots += "\\.";
  ASSERT_EQ(dots.size(), 255u);
  EXPECT_EQ(value_text(call(kar_chdir, strs({dots}))), dots);
  EXPECT_EQ(value_text(call(kar_chdir, strs({dots + "\\"}))), "nil");
  // DOS cuts a long name to 8 characters, so the length alone decides here.
  EXPECT_EQ(value_text(call(kar_mkdir, strs({"c:\\temp\\" + std::string(248, 'x')}))), "nil");
  EXPECT_FALSE(fs::exists(c_drive / "TEMP/XXXXXXXX"));
  // The prefix is 8 characters, so 8 + 247 = 255 fits where 8 + 248 = 256 did not. The returned
  // text keeps all 247 letters although the folder's name has 8.
  EXPECT_EQ(value_text(call(kar_mkdir, strs({"c:\\temp\\" + std::string(247, 'x')}))),
            "C:\\TEMP\\" + std::string(247, 'X'));
  EXPECT_TRUE(fs::is_directory(c_drive / "TEMP/XXXXXXXX"));
}

TEST_F(WorkDirs, RemoveDir) {
  EXPECT_EQ(value_text(call(kar_rmdir, strs({"c:/temp"}))), "C:\\TEMP");
  EXPECT_FALSE(fs::exists(c_drive / "TEMP"));
  EXPECT_EQ(value_text(call(kar_rmdir, strs({"full"}))), "nil");  // holds a file
  EXPECT_TRUE(fs::exists(c_drive / "FULL/FILE.TXT"));
  EXPECT_EQ(value_text(call(kar_rmdir, strs({"nosuch"}))), "nil");
  EXPECT_EQ(value_text(call(kar_rmdir, strs({"acad"}))), "nil");  // not empty
  // SUB is empty, so being the current directory is what blocks its removal.
  ASSERT_EQ(machine->change_dir("C:\\ACAD\\SUB"), 0);
  EXPECT_EQ(value_text(call(kar_rmdir, strs({"c:\\acad\\sub"}))), "nil");  // the current one
  EXPECT_TRUE(fs::exists(c_drive / "ACAD/SUB"));
}

TEST_F(WorkDirs, BadArgumentListsGiveNil) {
  // These three handlers take exactly one string: no argument, a number or a second string is
  // refused.
  const std::vector<wire::Chain> bad = {
      {}, {wire::Node::shrt(1)}, strs({"temp", "x"}), {wire::Node::lng(7)}};
  for (int (*handler)(resbuf*) : {kar_mkdir, kar_chdir, kar_rmdir}) {
    for (const wire::Chain& args : bad)
      EXPECT_TRUE(call(handler, args).is_nil()) << "arguments=" << args.size();
  }
  // TEMP is the first string of the two-string list, so it would be gone if kar_rmdir had used
  // that one and ignored the other.
  EXPECT_TRUE(fs::exists(c_drive / "TEMP"));
  EXPECT_EQ(cwd(), "C:\\");
}

TEST_F(WorkDirs, PrintWorkingDirectory) {
  // Different directories on the two drives let the expected text show which drive was looked up.
  ASSERT_EQ(machine->change_dir("D:\\WORK"), 0);
  ASSERT_EQ(machine->change_dir("C:\\ACAD"), 0);
  struct Case {
    wire::Chain args;
    std::string expected;
  };
  // The drive is counted from '@', so 'D' is 4 in either case. '[' comes right after 'Z' and
  // probes the upper end of the range.
  const Case cases[] = {
      {{}, "C:\\ACAD"},
      {strs({"d"}), "D:\\WORK"},
      {strs({"D"}), "D:\\WORK"},
      {strs({"d:\\anything"}), "D:\\WORK"},
      {strs({"d" + std::string(400, 'x')}), "D:\\WORK"},  // only the first character counts
      {strs({"@"}), "C:\\ACAD"},                          // drive number 0: the current drive
      {strs({""}), "nil"},
      {strs({"e"}), "nil"},
      {strs({"["}), "nil"},
      {strs({"\xe4"}), "nil"},
      {{wire::Node::shrt(4)}, "nil"},
      {strs({"d", "c"}), "nil"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(value_text(call(kar_pwdir, c.args)), c.expected)
        << "arg=" << (c.args.empty() ? "<none>" : c.args[0].text);
  }
  // Asking about D: must not select it.
  EXPECT_EQ(machine->current_drive(), 3);
}

}  // namespace
