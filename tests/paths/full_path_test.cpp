/*
 * Composes absolute DOS paths on a machine with drives C: and D:, each with its own current
 * directory, and checks the text or the refusal. A call returns the buffer it was given, or null
 * if the path cannot be composed. Relative input depends on the machine's state, so the fixture
 * puts D: in \WORK while C: stays the current drive, and the tests move C: or switch drives before
 * they compose. One test covers the syntax in a table; others measure the buffer limits to the
 * byte.
 */
#include "paths/full_path.h"

#include <gtest/gtest.h>

#include <string>

#include "support/dos_fixture.h"

namespace {

class FullPath : public testing_support::DosFixture {
 protected:
  void SetUp() override {
    // The override replaces the base version, so it must call it itself before using the drives
    // and the machine.
    DosFixture::SetUp();
    c_drive.mkdir("ACAD/SUB");
    d_drive.mkdir("WORK");
    // Changes the directory of D: without making D: the current drive.
    ASSERT_EQ(machine->change_dir("D:\\WORK"), 0);
  }
  // A failed ASSERT leaves only this helper; the failure is recorded and the test continues.
  void enter(const char* dir) { ASSERT_EQ(machine->change_dir(dir), 0) << dir; }
};

struct Case {
  const char* cwd;       // current directory of C: (C: is the current drive)
  const char* input;
  const char* expected;  // null: composition fails
};

TEST_F(FullPath, ComposesTheAbsoluteForm) {
  // Components are applied from left to right: from C:\ACAD\SUB, "../X/./Y/.." drops SUB, adds X,
  // ignores the dot, then adds and drops Y, which leaves C:\ACAD\X. Three dots are an ordinary
  // name. A ".." may not climb above a drive's root or a network share, and a doubled separator
  // fails except as the start of a network path.
  const Case cases[] = {
      {"C:\\", "", "C:\\"},
      {"C:\\ACAD", "", "C:\\ACAD"},
      {"C:\\", "C:/ACAD/../SUPPORT/./X.LSP", "C:\\SUPPORT\\X.LSP"},
      {"C:\\ACAD", "\\", "C:\\"},
      {"C:\\ACAD", "/", "C:\\"},
      {"C:\\ACAD", "C:", "C:\\ACAD"},
      {"C:\\ACAD", "D:", "D:\\WORK"},
      {"C:\\ACAD", "D:FILE", "D:\\WORK\\FILE"},
      {"C:\\ACAD", "d:file", "d:\\WORK\\file"},  // the drive letter as written, case kept
      {"C:\\ACAD", "c:\\x", "c:\\x"},
      {"C:\\", "*.DWG", "C:\\*.DWG"},
      {"C:\\ACAD", "*.DWG", "C:\\ACAD\\*.DWG"},
      {"C:\\ACAD", "NOSUCH\\FILE.TXT", "C:\\ACAD\\NOSUCH\\FILE.TXT"},
      {"C:\\ACAD", "..", "C:\\"},
      {"C:\\ACAD\\SUB", "..\\..", "C:\\"},
      {"C:\\ACAD\\SUB", "../X/./Y/..", "C:\\ACAD\\X"},
      {"C:\\ACAD", "...", "C:\\ACAD\\..."},
      {"C:\\ACAD", ".NAME", "C:\\ACAD\\.NAME"},
      {"C:\\ACAD", ".", "C:\\ACAD"},
      {"C:\\", "C:\\ACAD\\", "C:\\ACAD"},
      {"C:\\ACAD", "C:\\", "C:\\"},
      {"C:\\", "\\ACAD\\.", "C:\\ACAD"},
      {"C:\\", "Q:\\X", "Q:\\X"},  // an absolute path needs no current directory
      {"C:\\", "\\\\SERVER\\SHARE\\DIR\\FILE", "\\\\SERVER\\SHARE\\DIR\\FILE"},
      {"C:\\", "//SERVER/SHARE/DIR", "\\\\SERVER\\SHARE\\DIR"},
      {"C:\\", "\\\\SERVER", "\\\\SERVER"},
      {"C:\\", "\\\\SERVER\\", "\\\\SERVER"},
      {"C:\\", "\\\\SERVER\\SHARE\\", "\\\\SERVER\\SHARE"},
      {"C:\\", "\\\\S\\SH\\A\\..", "\\\\S\\SH"},
      {"C:\\", "\\\\S\\SH\\A\\..\\B", "\\\\S\\SH\\B"},
      // Failures.
      {"C:\\", "..", nullptr},
      {"C:\\ACAD\\SUB", "..\\..\\..", nullptr},
      {"C:\\", "A//B", nullptr},
      {"C:\\", "A\\\\B", nullptr},
      {"C:\\", "C:\\\\", nullptr},
      {"C:\\", "Q:X", nullptr},  // a drive that is not mounted has no current directory
      {"C:\\", "1:X", nullptr},
      {"C:\\", "\\\\", nullptr},
      {"C:\\", "\\\\\\SERVER", nullptr},
      {"C:\\", "\\\\SERVER\\\\SHARE", nullptr},
      {"C:\\", "\\\\S\\SH\\\\X", nullptr},
      {"C:\\", "\\\\S\\SH\\..", nullptr},
  };
  for (const Case& c : cases) {
    // Set for every row, since the row before left its own directory behind.
    enter(c.cwd);
    char buf[paths::kPathBufferSize];
    char* got = paths::compose_full_path(buf, c.input);
    if (c.expected == nullptr) {
      EXPECT_EQ(got, nullptr) << "cwd=" << c.cwd << " input=" << c.input << " got=" << buf;
    } else {
      // ASSERT ends the test before buf is read, as its contents mean nothing after a failure.
      ASSERT_EQ(got, buf) << "cwd=" << c.cwd << " input=" << c.input;
      EXPECT_EQ(std::string(buf), c.expected) << "cwd=" << c.cwd << " input=" << c.input;
    }
  }
}

TEST_F(FullPath, ResultMustFitTheBuffer) {
  char buf[paths::kPathBufferSize];
  // A full path of 259 characters fits: the backslash behind its last component is taken off
  // again, so it never needs a byte of its own.
  std::string fits = "C:\\" + std::string(256, 'N');
  // The last three inputs are longer than 259 characters themselves; the limit applies to the path
  // being composed, not to the input.
  for (const std::string& input : {fits, fits + "\\", fits + "\\.", fits + "\\.\\"}) {
    ASSERT_NE(paths::compose_full_path(buf, input), nullptr) << "input=" << input;
    EXPECT_EQ(std::string(buf), fits) << "input=" << input;
  }
  // One character more than the longest path that fits.
  EXPECT_EQ(paths::compose_full_path(buf, fits + "N"), nullptr);
  EXPECT_EQ(paths::compose_full_path(buf, fits + "\\X"), nullptr);
  EXPECT_EQ(paths::compose_full_path(buf, fits + "\\X\\.."), nullptr);  // X did not fit on the way
  std::string network = "\\\\" + std::string(300, 'S');
  EXPECT_EQ(paths::compose_full_path(buf, network), nullptr);
}

TEST_F(FullPath, CurrentDirectoryThatDoesNotFitFails) {
  enter("C:\\ACAD");
  char exact[8];  // "C:\ACAD" and its terminator
  ASSERT_NE(paths::compose_full_path(exact, "", sizeof exact), nullptr);
  EXPECT_STREQ(exact, "C:\\ACAD");
  // Holds the seven characters of C:\ACAD but not the terminator.
  char tiny[7];
  EXPECT_EQ(paths::compose_full_path(tiny, "", sizeof tiny), nullptr);
  // C:\ACAD\X has nine characters and would need ten bytes.
  EXPECT_EQ(paths::compose_full_path(exact, "X", sizeof exact), nullptr);
  // Four ways to name the current directory; a closing backslash or dot must not cost an extra
  // byte in the result.
  for (const char* same : {".", "C:", "C:.", "\\ACAD\\"}) {
    ASSERT_NE(paths::compose_full_path(exact, same, sizeof exact), nullptr) << "input=" << same;
    EXPECT_STREQ(exact, "C:\\ACAD") << "input=" << same;
  }
  char room[9];  // room for "C:\ACAD\" while ".." is taken off
  ASSERT_NE(paths::compose_full_path(room, "..", sizeof room), nullptr);
  EXPECT_STREQ(room, "C:\\");
}

TEST_F(FullPath, CurrentDirectoryOf259Characters) {
  // "C:\", 28 folders of eight letters and one of four: 259 characters.
  std::string host;
  for (int i = 0; i < 28; ++i) host += "DDDDDDDD/";
  host += "EEEE";
  c_drive.mkdir(host);
  std::string dos = host;
  for (char& ch : dos) ch = ch == '/' ? '\\' : ch;
  dos = "C:\\" + dos;
  ASSERT_EQ(dos.size(), 259u);
  enter(dos.c_str());
  // The last input takes EEEE off and puts it back, so the path never grows beyond its starting
  // length.
  for (const char* same : {"", ".", "C:", "C:.", "..\\EEEE"}) {
    char buf[paths::kPathBufferSize];
    ASSERT_NE(paths::compose_full_path(buf, same), nullptr) << "input=" << same;
    EXPECT_EQ(std::string(buf), dos) << "input=" << same;
  }
  char buf[paths::kPathBufferSize];
  // A backslash and X would make 261 characters.
  EXPECT_EQ(paths::compose_full_path(buf, "X"), nullptr);
}

TEST_F(FullPath, FollowsTheCurrentDrive) {
  // Drives are numbered from 1 for A:, so 4 is D:.
  ASSERT_EQ(machine->change_drive(4), 0);
  char buf[paths::kPathBufferSize];
  ASSERT_NE(paths::compose_full_path(buf, "X"), nullptr);
  EXPECT_STREQ(buf, "D:\\WORK\\X");
  // A leading backslash keeps only the current drive; its directory WORK is dropped.
  ASSERT_NE(paths::compose_full_path(buf, "\\Y"), nullptr);
  EXPECT_STREQ(buf, "D:\\Y");
  ASSERT_NE(paths::compose_full_path(buf, ""), nullptr);
  EXPECT_STREQ(buf, "D:\\WORK");
}

}  // namespace
