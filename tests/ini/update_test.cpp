// kar_setini over real INI files: where the entry goes, what the rewrite keeps, what is refused.
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "ini/ini_functions.h"
#include "ini_calls.h"
#include "support/dos_fixture.h"

namespace {

using ini_tests::call;
using ini_tests::entries_of;
using ini_tests::names;
using ini_tests::strs;

// Calls kar_setini on real files in the fixture's drives and compares the files byte for byte,
// since the rewrite must keep every line it does not own. "T" means the entry was written and
// "nil" that the call was refused, in which case an existing file must be unchanged. Several tests
// also list the folder, so a temporary file left behind shows up. Some read the entry back with
// kar_getini, to show that setting and looking up agree on which line counts.
class UpdateTest : public testing_support::DosFixture {};

// A section runs from its header to the first empty line or the next header, and a new key goes in
// just before that end. Keys match without regard to case and by prefix, and only the first match
// is replaced: Pen takes the place of "Pens=2" and leaves "Pen=1" below it. The new line has the
// caller's spelling of the key, while the header stays as the file spells it.
TEST_F(UpdateTest, PlacementOfTheEntry) {
  struct Case {
    const char* name;
    std::optional<std::string> before;  // nullopt: no file
    const char* section;
    const char* key;
    std::string after;
  } cases[] = {
      {"no file: header and entry only", std::nullopt, "Colors", "Pen", "[Colors]\r\nPen=v\r\n"},
      {"empty file", "", "Colors", "Pen", "\r\n[Colors]\r\nPen=v\r\n"},
      {"no such section: appended, all lines kept", "a=1\r\n[X]\r\nb=2\r\n", "Colors", "Pen",
       "a=1\r\n[X]\r\nb=2\r\n\r\n[Colors]\r\nPen=v\r\n"},
      {"existing key replaced in place", "[C]\r\npen=old\r\nink=1\r\n", "c", "Pen",
       "[C]\r\nPen=v\r\nink=1\r\n"},
      {"prefix match replaces the first line", "[C]\r\nPens=2\r\nPen=1\r\n", "C", "Pen",
       "[C]\r\nPen=v\r\nPen=1\r\n"},
      {"new key before the empty line", "[C]\r\na=1\r\n\r\n[D]\r\nb=2\r\n", "C", "Pen",
       "[C]\r\na=1\r\nPen=v\r\n\r\n[D]\r\nb=2\r\n"},
      {"new key before the next header", "[C]\r\na=1\r\n[D]\r\nb=2\r\n", "C", "Pen",
       "[C]\r\na=1\r\nPen=v\r\n[D]\r\nb=2\r\n"},
      {"new key at the end of the last section", "[C]\r\na=1\r\n", "C", "Pen",
       "[C]\r\na=1\r\nPen=v\r\n"},
      {"key only after the empty line", "[C]\r\na=1\r\n\r\nPen=old\r\n", "C", "Pen",
       "[C]\r\na=1\r\nPen=v\r\n\r\nPen=old\r\n"},
      {"only the first section of the name", "[C]\r\na=1\r\n[c]\r\nPen=old\r\n", "C", "Pen",
       "[C]\r\na=1\r\nPen=v\r\n[c]\r\nPen=old\r\n"},
      {"header kept as read, blanks dropped, line end added",
       "  first\r\n\t[COLORS]\r\n   pen = old\r\n x = y ", "colors", "Pen",
       "first\r\n[COLORS]\r\nPen=v\r\nx = y \r\n"},
      {"lone LF and Ctrl-Z", "[C]\na=1\n\x1agarbage", "C", "Pen", "[C]\r\na=1\r\nPen=v\r\n"},
      {"header with a comment is no header", "[C] ; note\r\nPen=1\r\n", "C", "Pen",
       "[C] ; note\r\nPen=1\r\n\r\n[C]\r\nPen=v\r\n"},
      {"line without = matching the key", "[C]\r\nPen\r\n", "C", "Pen", "[C]\r\nPen=v\r\n"},
  };
  // The file is removed before each row, so a row without content really starts with no file.
  for (const Case& c : cases) {
    ::unlink((c_drive / "T.INI").c_str());
    // An empty string still makes a file, and that differs from none: a section added to an
    // existing file gets an empty line before it, even when the file has no bytes.
    if (c.before) c_drive.write("T.INI", *c.before);
    EXPECT_EQ(call(kar_setini, strs({c.section, c.key, "v", "C:\\T.INI"})), "T") << c.name;
    EXPECT_EQ(c_drive.read("T.INI"), c.after) << c.name;
    EXPECT_EQ(entries_of(c_drive.path()), names({"T.INI"})) << c.name << ": no file left over";
  }
}

// The old Pen lies after the empty line and so outside the section. The first call therefore adds
// a line above it, and the second call, with the file name in small letters, replaces that added
// line instead of making another.
TEST_F(UpdateTest, LookupFindsWhatWasSet) {
  c_drive.write("T.INI", "[C]\r\na=1\r\n\r\nPen=old\r\n");
  EXPECT_EQ(call(kar_setini, strs({"C", "Pen", "new", "T.INI"})), "T");
  EXPECT_EQ(call(kar_getini, strs({"C", "Pen", "T.INI"})), "new");
  EXPECT_EQ(call(kar_setini, strs({"C", "Pen", "again", "t.ini"})), "T");
  EXPECT_EQ(call(kar_getini, strs({"c", "pen", "T.INI"})), "again");
  EXPECT_EQ(c_drive.read("T.INI"), "[C]\r\na=1\r\nPen=again\r\n\r\nPen=old\r\n");
}

// The rewrite must not cut lines to the length that a lookup reads. The 70,005 characters of the
// first line come back whole, and the last line, which had no line end, gains one.
TEST_F(UpdateTest, LongLinesCarriedOverWhole) {
  const std::string long_line = std::string(70000, 'L') + " tail";
  const std::string long_key_line = "Pen=" + std::string(400, 'p');
  c_drive.write("T.INI", "[C]\r\n" + long_line + "\r\n" + long_key_line + "\r\nz=" +
                             std::string(300, 'z'));
  EXPECT_EQ(call(kar_setini, strs({"C", "Pen", "short", "T.INI"})), "T");
  EXPECT_EQ(c_drive.read("T.INI"),
            "[C]\r\n" + long_line + "\r\nPen=short\r\nz=" + std::string(300, 'z') + "\r\n");
  // A lookup sees 255 characters of a line, so after "z=" 253 of the 300 are left, though the file
  // keeps them all.
  EXPECT_EQ(call(kar_getini, strs({"C", "z", "T.INI"})), std::string(253, 'z'));
}

// Drive 3 is C, where the test starts. It has to be current again after a success on D and also
// after each refusal, or later names without a drive letter would go to the wrong folder.
TEST_F(UpdateTest, OtherDriveIsCurrentOnlyWhileItIsUpdated) {
  d_drive.write("D.INI", "[S]\r\nk=1\r\n");
  EXPECT_EQ(call(kar_setini, strs({"S", "k", "2", "d:\\d.ini"})), "T");
  EXPECT_EQ(d_drive.read("D.INI"), "[S]\r\nk=2\r\n");
  EXPECT_EQ(machine->current_drive(), 3);
  // Without a backslash the name is relative to the current folder of D, which here is its root.
  EXPECT_EQ(call(kar_setini, strs({"S", "new", "3", "D:NEW.INI"})), "T");
  EXPECT_EQ(d_drive.read("NEW.INI"), "[S]\r\nnew=3\r\n");
  EXPECT_EQ(machine->current_drive(), 3);
  EXPECT_EQ(entries_of(d_drive.path()), names({"D.INI", "NEW.INI"}));
  // The temporary file belongs on the drive of the INI file, so nothing may appear on C.
  EXPECT_TRUE(entries_of(c_drive.path()).empty());
  EXPECT_EQ(call(kar_setini, strs({"S", "k", "2", "E:\\E.INI"})), "nil") << "no drive E:";
  EXPECT_EQ(machine->current_drive(), 3);
  EXPECT_EQ(call(kar_setini, strs({"S", "k", "2", "1:\\E.INI"})), "nil") << "no drive letter";
  EXPECT_EQ(machine->current_drive(), 3);
}

TEST_F(UpdateTest, RefusedArgumentsTouchNothing) {
  const std::string before = "[S]\r\nk=1\r\n";
  c_drive.write("T.INI", before);
  // CR, LF and Ctrl-Z are refused in section, key and value alike: inside an entry they would end
  // the line, or the whole file, when it is read again.
  struct Case {
    std::string section, key, value;
  } cases[] = {
      {"S", "k", "two\r\nlines"}, {"S", "k", "a\nb"},   {"S", "k", "cut\x1a"},
      {"S", "k\r", "v"},          {"S\n", "k", "v"},    {"S\x1a", "k", "v"},
      {"S", "k", std::string(260, 'v')},  // over 259 characters
      {std::string(254, 's'), "k", "v"},  // the header would not fit 255
      {"S", std::string(256, 'k'), "v"},  // a key no line of 255 characters can match
  };
  for (const Case& c : cases) {
    EXPECT_EQ(call(kar_setini, strs({c.section, c.key, c.value, "T.INI"})), "nil")
        << "section=" << c.section.size() << " key=" << c.key << " value=" << c.value.size();
    EXPECT_EQ(c_drive.read("T.INI"), before);
    EXPECT_EQ(entries_of(c_drive.path()), names({"T.INI"}));
  }
  // This is the other side of the limits above: 253 characters and two brackets make a header of
  // exactly 255, while 254 would make 256. It runs after the loop because it changes T.INI, which
  // each row compares with the old content.
  EXPECT_EQ(call(kar_setini, strs({std::string(253, 's'), std::string(255, 'k'), "v", "T.INI"})), "T")
      << "the longest section and key that can be found again";
  EXPECT_EQ(call(kar_setini, strs({"S", "k", "v"})), "nil");
  // The value is a short here, and it is refused rather than turned into text.
  EXPECT_EQ(call(kar_setini, {wire::Node::str("S"), wire::Node::str("k"), wire::Node::shrt(1),
                              wire::Node::str("T.INI")}),
            "nil");
}

// On the host, renaming over a file depends on the folder's permissions and not on the file's
// mode, so a read-only file is kept only if its mode is looked at.
TEST_F(UpdateTest, ReadOnlyFileIsRefusedAndKept) {
  const std::string before = "[S]\r\nk=1\r\n";
  const std::string path = c_drive.write("RO.INI", before);
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  EXPECT_EQ(call(kar_setini, strs({"S", "k", "2", "RO.INI"})), "nil");
  EXPECT_EQ(c_drive.read("RO.INI"), before);
  EXPECT_EQ(entries_of(c_drive.path()), names({"RO.INI"}));
}

TEST_F(UpdateTest, FilesThatAreNoIniFile) {
  c_drive.mkdir("DIR.INI");
  // Opening a FIFO for reading waits for a writer, so an update that simply opened it would hang
  // the test.
  ASSERT_EQ(::mkfifo((c_drive / "FIFO.INI").c_str(), 0644), 0);
  struct Case {
    const char* file;
  } cases[] = {{"DIR.INI"}, {"FIFO.INI"}, {"NOSUCH\\NEW.INI"}, {"BAD..NAME"}};
  for (const Case& c : cases) {
    EXPECT_EQ(call(kar_setini, strs({"S", "k", "v", c.file})), "nil") << c.file;
    // The list is the same after each row: no file NEW.INI, no folder NOSUCH and no temporary file
    // was made.
    EXPECT_EQ(entries_of(c_drive.path()), names({"DIR.INI", "FIFO.INI"})) << c.file;
  }
}

TEST_F(UpdateTest, ReplacedFileKeepsHostNameModeAndAttributes) {
  const std::string path = c_drive.write("Long Settings.ini", "[S]\r\nk=1\r\n");
  // 0640 is not a mode a new file usually gets, so a replacement that forgot to copy the mode
  // would show.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  const char attrib[] = "0x22";  // hidden, archive
  // Some file systems refuse user attributes; the result is kept so that the attribute is compared
  // only where it could be set.
  const bool xattrs = ::setxattr(path.c_str(), "user.DOSATTRIB", attrib, sizeof attrib, 0) == 0;
  EXPECT_EQ(call(kar_setini, strs({"S", "k", "2", "LONGSE~1.INI"})), "T");
  EXPECT_EQ(c_drive.read("Long Settings.ini"), "[S]\r\nk=2\r\n");
  EXPECT_EQ(entries_of(c_drive.path()), names({"Long Settings.ini"}));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  unsigned dos_attrib = 0;
  ASSERT_EQ(machine->get_attributes("LONGSE~1.INI", dos_attrib), 0);
  if (xattrs) {
    EXPECT_EQ(dos_attrib, 0x22u);
  }
  // The file is called by its name in capitals, yet the host name must keep its small letters.
  c_drive.write("Win.ini", "[S]\r\n");
  EXPECT_EQ(call(kar_setini, strs({"S", "k", "v", "WIN.INI"})), "T");
  EXPECT_EQ(c_drive.read("Win.ini"), "[S]\r\nk=v\r\n");
  EXPECT_EQ(entries_of(c_drive.path()), names({"Long Settings.ini", "Win.ini"}));
}

// Temporary names are plain numbers, and 2 and 3 already belong to someone else. The update has to
// go on to a free name without opening or removing these, and its own file must be gone at the
// end.
TEST_F(UpdateTest, TemporaryNamesInUseArePassedOver) {
  c_drive.write("2", "not mine");
  c_drive.write("3", "not mine either");
  c_drive.write("T.INI", "[S]\r\n");
  EXPECT_EQ(call(kar_setini, strs({"S", "k", "v", "T.INI"})), "T");
  EXPECT_EQ(c_drive.read("2"), "not mine");
  EXPECT_EQ(c_drive.read("3"), "not mine either");
  EXPECT_EQ(entries_of(c_drive.path()), names({"2", "3", "T.INI"}));
}

}  // namespace
