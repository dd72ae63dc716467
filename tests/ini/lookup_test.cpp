// kar_getini over real INI files on the fixture drives.
#include <string>

#include "ini/ini_functions.h"
#include "ini/ini_lookup.h"
#include "ini_calls.h"
#include "support/dos_fixture.h"

namespace {

using ini_tests::call;
using ini_tests::strs;

// Looks up INI entries both through the kar_getini handler and by calling ini::lookup_ini_entry
// directly. The tests write files into the host folders behind C: and D: and then name them by DOS
// paths. Through the handler a missing key and a missing file both read as "nil"; the direct calls
// tell them apart by the returned length and by what happens to the output buffer.
class LookupTest : public testing_support::DosFixture {};

// The order of lines matters: Colors must stay ahead of Color for the prefix case, and the second
// [colors] must follow another section to show that it is not reached.
const char kColors[] =
    "; settings\r\n"
    "top=before any section\r\n"
    "[COLORS]\r\n"
    "Colors=5\r\n"
    "Color=red\r\n"
    "Key = value  \r\n"
    "; a comment = commented\r\n"
    "\r\n"
    "Multi=a=b\r\n"
    "Empty=\r\n"
    "Blank=   \r\n"
    "Bare\r\n"
    "[Other]\r\n"
    "Later=other section\r\n"
    "[colors]\r\n"
    "Second=second section of the name\r\n"
    "  [Indented]\r\n"
    "in=dented\r\n"
    "[Commented] ; note\r\n"
    "c=commented header\r\n"
    "[Last]\r\n"
    "end=no line end";

TEST_F(LookupTest, EntriesOfTheFormat) {
  c_drive.write("COLORS.INI", kColors);
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"colors", "Colors", "5"},
      {"colors", "Color", "5"},  // a prefix match: Colors=5 comes first
      {"COLORS", "colors", "5"},
      {"colors", "key", "value  "},  // blanks after the value stay
      {"colors", "Multi", "b"},     // after the last "="
      {"colors", "Empty", "nil"},
      {"colors", "Blank", "nil"},
      {"colors", "Bare", "nil"},  // a matching line without "=" has the empty value
      {"colors", "Later", "nil"},  // the section ends at the next "["
      {"colors", "Second", "nil"},  // only the first section of the name counts
      {"colors", "top", "nil"},
      {"colors", "", "5"},  // the empty key matches the first line of the section
      {"Other", "later", "other section"},
      {"indented", "in", "dented"},  // a header with leading blanks
      {"Commented", "c", "nil"},     // a header with text after its "]"
      {"Last", "end", "no line end"},
      {"missing", "Colors", "nil"},
  };
  // Blanks around the "=" are dropped but those at the end are kept, so "Key = value  " gives
  // "value  ", while "Blank=   " has nothing left and gives nil.
  for (const Case& c : cases) {
    EXPECT_EQ(call(kar_getini, strs({c.section, c.key, "C:\\COLORS.INI"})), c.value)
        << "section=" << c.section << " key=" << c.key;
  }
}

TEST_F(LookupTest, LongLinesAreCutWhereTheLineIsCut) {
  const std::string value(300, 'v');
  c_drive.write("LONG.INI", "[s]\r\nk=" + value + "\r\nafter=1\r\n");
  // A line is cut at 255 characters, and "k=" takes two of them, which leaves 253 of the 300.
  EXPECT_EQ(call(kar_getini, strs({"s", "k", "LONG.INI"})), std::string(253, 'v'));
  EXPECT_EQ(call(kar_getini, strs({"s", "after", "LONG.INI"})), "1");
}

TEST_F(LookupTest, BadArgumentsAndFiles) {
  c_drive.write("A.INI", "[s]\r\nk=v\r\n");
  d_drive.write("B.INI", "[s]\r\nk=on d\r\n");
  const std::string long_name = std::string(256, 'x');
  // A name without a drive is looked up on the current drive, C:.
  EXPECT_EQ(call(kar_getini, strs({"s", "k", "A.INI"})), "v");
  EXPECT_EQ(call(kar_getini, strs({"s", "k", "d:/b.ini"})), "on d");
  EXPECT_EQ(call(kar_getini, strs({"s", "k", "NOSUCH.INI"})), "nil");
  EXPECT_EQ(call(kar_getini, strs({"s", "k", "E:\\A.INI"})), "nil");
  EXPECT_EQ(call(kar_getini, strs({"s", "k"})), "nil");
  EXPECT_EQ(call(kar_getini, {}), "nil");
  // A number in place of the key is refused, not converted to text.
  EXPECT_EQ(call(kar_getini, {wire::Node::str("s"), wire::Node::shrt(1), wire::Node::str("A.INI")}),
            "nil");
  EXPECT_EQ(call(kar_getini, strs({"s", "k", "A.INI", "extra"})), "v");
  // The drive prefix adds three characters to the 256 of long_name, 259 in all.
  EXPECT_EQ(call(kar_getini, strs({"s", "k", "C:\\" + long_name})), "nil") << "a 259+ character name";
  EXPECT_EQ(call(kar_getini, strs({long_name, "k", "A.INI"})), "nil");
  // Drive 3 is C:. The lookups on D: and on the unmounted E: must both have switched back.
  EXPECT_EQ(machine->current_drive(), 3) << "the lookup leaves the current drive";
}

TEST_F(LookupTest, DefaultAndOutputSize) {
  c_drive.write("A.INI", "[s]\r\nk=abcdef\r\n");
  // Four bytes hold three characters and the terminator, so "abcdef" is stored as "abc" and the
  // returned length is 3, not 6.
  char out[4] = "old";
  EXPECT_EQ(ini::lookup_ini_entry("s", "k", "", out, sizeof out, "A.INI"), 3u);
  EXPECT_STREQ(out, "abc");
  char out2[16] = "old";
  EXPECT_EQ(ini::lookup_ini_entry("s", "nokey", "dflt", out2, sizeof out2, "A.INI"), 4u);
  EXPECT_STREQ(out2, "dflt");
  char out3[16] = "old";
  // The default stands in for a missing key, not for a missing file: here the result is 0 and
  // "dflt" is not copied.
  EXPECT_EQ(ini::lookup_ini_entry("s", "k", "dflt", out3, sizeof out3, "NONE.INI"), 0u);
  EXPECT_STREQ(out3, "old") << "a file that cannot be opened leaves the output";
}

}  // namespace
