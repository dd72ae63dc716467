// 8.3 names: parsing as DOS parses a name, the wildcard match, and the aliases of host names.
#include "dos/names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dos/wildcard.h"
#include "support/dos_fixture.h"

namespace {

// Tests 8.3 names first as plain functions, then through a machine. Tables drive the parser and
// the wildcard match, and lists of host names are given aliases that are then looked up by host
// name. The fixture tests search, rename and make folders by DOS name and compare the outcome with
// the host folder. An alias depends on the other names beside it, so a test hands over the
// complete list at once.
bool matches(std::string_view pattern, std::string_view name) {
  std::string p;
  // A refused pattern counts as no match, so a row that expects true also shows that its pattern
  // parses.
  if (!dos::parse_dos_component(pattern, true, p)) return false;
  // The parser has already cut the pattern to 8 and 3 and put it in capitals, which is how
  // longfilename.text comes to match LONGFILE.TEX.
  return dos::fcb_match(dos::fcb_of_pattern(p), dos::fcb_of_name(name));
}

TEST(WildcardTest, DosMatchTable) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "A.TXT", true},
      {"*.*", "README", true},
      {"*.*", ".", true},
      {"*.*", "..", true},
      {"*", "README", true},
      {"*", "A.TXT", false},  // "*" keeps a blank extension
      {"*.", "README", true},
      {"*.", "A.TXT", false},
      {"*.", "..", true},
      {"*.DWG", "PLAN.DWG", true},
      {"*.DWG", "PLAN.DW", false},
      {"*.DWG", "PLAN", false},
      {"A?.TXT", "A.TXT", true},
      {"A?.TXT", "AB.TXT", true},
      {"A?.TXT", "ABC.TXT", false},
      {"A*B.C*D", "AXYZ.CQQ", true},  // after '*' nothing counts
      {"A*B.C*D", "A.C", true},
      {"A*B.C*D", "B.C", false},
      {"?????????.???", "ABCDEFGH.XYZ", true},
      {"LONGFILENAME.TEXT", "LONGFILE.TEX", true},  // both parts cut to 8 and 3 first
      {"longfilename.text", "LONGFILE.TEX", true},
      {"LONGFILENAME.TEXT", "LONGFILE.TXT", false},
      {"*.T?T", "A.TXT", true},
      {"*.T?T", "A.TT", false},
      {"???", "AB", true},
      {"???", "ABCD", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(matches(c.pattern, c.name), c.match) << "pattern=" << c.pattern << " name=" << c.name;
}

TEST(NamesTest, ParseAsDosParses) {
  struct Case {
    const char* in;
    bool wild;
    const char* out;  // null: refused
  } cases[] = {
      {"readme.txt", false, "README.TXT"},
      {"LONGFILENAME.TEXT", false, "LONGFILE.TEX"},
      {"name.", false, "NAME"},
      {"a.b.c", false, nullptr},  // a second dot
      {".txt", false, nullptr},   // no name
      {"a b", false, nullptr},    // a space
      {"a+b", false, nullptr},
      {"a[b].x", false, nullptr},
      {"caf\xc3\xa9", false, "CAF\xc3\xa9"},  // bytes from 80h stay as they are
      {"a\x01", false, nullptr},
      {"a\x1f.txt", false, nullptr},
      {"*.txt", false, nullptr},
      {"*.txt", true, "*.TXT"},
      {"x~1", false, "X~1"},
  };
  for (const auto& c : cases) {
    std::string out;
    const bool ok = dos::parse_dos_component(c.in, c.wild, out);
    EXPECT_EQ(ok, c.out != nullptr) << "in=" << c.in;
    // A null expectation cannot be compared with a string, and a wrong verdict has already been
    // reported by the check before this one.
    if (ok && c.out) {
      EXPECT_EQ(out, c.out) << "in=" << c.in;
    }
  }
}

// Returns pairs of host name and alias, in the order the entries have after the call and not
// necessarily the order given.
std::vector<std::pair<std::string, std::string>> named(std::vector<std::string> hosts) {
  std::vector<dos::NamedEntry> entries;
  for (auto& h : hosts) entries.push_back({h, {}});
  dos::assign_dos_names(entries);
  std::vector<std::pair<std::string, std::string>> out;
  for (auto& e : entries) out.push_back({e.host, e.dos});
  return out;
}

// Compares host names byte for byte, so names that differ only in case stay apart. The fallback
// text equals no expected alias, so a lost entry fails its row.
std::string dos_of(const std::vector<std::pair<std::string, std::string>>& v, const char* host) {
  for (auto& [h, d] : v)
    if (h == host) return d;
  return "(absent)";
}

// In these rows spaces and all dots but the last are dropped, characters such as [ and ; become _,
// and the base is cut to six bytes before ~1. So [x]=y;z gives _X__Y_Z, then _X__Y_~1. The cut
// counts bytes: é takes two, so RéSUM is already six.
TEST(NamesTest, AliasesAsWindowsMakesThem) {
  const auto v = named({"Long File Name.txt", "readme.txt", ".bashrc", "x.tar.gz", "a b.c",
                        "archive.tar", "Makefile", "data.json", "Résumé.doc", "Résumé long.doc",
                        "[x]=y;z.txt", "name.", "..."});
  struct Case {
    const char* host;
    const char* dos;
  } cases[] = {
      {"Long File Name.txt", "LONGFI~1.TXT"},
      {"readme.txt", "README.TXT"},
      {".bashrc", "BASHRC~1"},
      {"x.tar.gz", "XTAR~1.GZ"},
      {"a b.c", "AB~1.C"},
      {"archive.tar", "ARCHIVE.TAR"},
      {"Makefile", "MAKEFILE"},
      {"data.json", "DATA~1.JSO"},
      {"Résumé.doc", "R\xc3\xa9SUM\xc3\xa9.DOC"},  // eight bytes: a DOS name as it stands
      {"Résumé long.doc", "R\xc3\xa9SUM~1.DOC"},
      {"[x]=y;z.txt", "_X__Y_~1.TXT"},
      {"name.", "NAME~1"},
      {"...", "_~1"},
  };
  for (const auto& c : cases) EXPECT_EQ(dos_of(v, c.host), c.dos) << "host=" << c.host;
}

TEST(NamesTest, CaseTwinsAndTakenNamesGetNumbersInHostOrder) {
  const auto v = named({"readme.txt", "README.TXT", "Readme.Txt", "LONGFI~1.TXT",
                        "longfilename.txt", "longfilenames.txt"});
  // Twins give up their own name; numbers go in ascending order of host name (bytes).
  EXPECT_EQ(dos_of(v, "README.TXT"), "README~1.TXT");
  // Capitals sort before small letters in bytes: README.TXT comes before Readme.Txt because E is
  // below e, and readme.txt comes last.
  EXPECT_EQ(dos_of(v, "Readme.Txt"), "README~2.TXT");
  EXPECT_EQ(dos_of(v, "readme.txt"), "README~3.TXT");
  // A real entry holds ~1: the aliases take the lowest numbers still free.
  EXPECT_EQ(dos_of(v, "LONGFI~1.TXT"), "LONGFI~1.TXT");
  // ~1 is taken, so numbering starts at 2. The dot sorts before s, which puts longfilename.txt
  // ahead of longfilenames.txt.
  EXPECT_EQ(dos_of(v, "longfilename.txt"), "LONGFI~2.TXT");
  EXPECT_EQ(dos_of(v, "longfilenames.txt"), "LONGFI~3.TXT");
}

TEST(NamesTest, TenAndMoreAliasesCutTheBaseFurther) {
  std::vector<std::string> hosts;
  // Starting at 100 keeps the numbers three digits wide, so byte order and numeric order agree and
  // 100 to 111 become aliases 1 to 12.
  for (int i = 0; i < 12; ++i) hosts.push_back("document " + std::to_string(100 + i) + ".txt");
  const auto v = named(hosts);
  EXPECT_EQ(dos_of(v, "document 100.txt"), "DOCUME~1.TXT");
  EXPECT_EQ(dos_of(v, "document 108.txt"), "DOCUME~9.TXT");
  // The tenth alias needs two digits, so the base gives up one more letter: DOCUM, the tilde and
  // 10 again fill eight places.
  EXPECT_EQ(dos_of(v, "document 109.txt"), "DOCUM~10.TXT");
  EXPECT_EQ(dos_of(v, "document 111.txt"), "DOCUM~12.TXT");
  // The same content in another order gives the same aliases.
  std::reverse(hosts.begin(), hosts.end());
  // Vectors compare element by element, so the entries must come back in the same order too, not
  // just with the same aliases.
  EXPECT_EQ(named(hosts), v);
}

TEST(NamesTest, ManyAliasesOfOneBasisStayFast) {
  std::vector<std::string> hosts;
  for (int i = 0; i < 5000; ++i) hosts.push_back("same prefix " + std::to_string(i) + ".txt");
  const auto v = named(hosts);
  std::vector<std::string> names;
  for (auto& [h, d] : v) names.push_back(d);
  std::sort(names.begin(), names.end());
  // After sorting, equal names would be neighbours, so one pass finds a duplicate.
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
  // Twelve is eight for the base, one for the dot and three for the extension; a number of four
  // digits leaves three letters, as in SAM~5000.TXT.
  for (auto& n : names) EXPECT_LE(n.size(), 12u) << n;
}

// --- Through the machine: names on a real folder ------------------------------------------------

class MachineNamesTest : public testing_support::DosFixture {
 protected:
  // Keeps the order in which the search delivers names, which the tests compare as well. The
  // default mask lets folders through, including the dot entries of a subfolder.
  std::vector<std::string> list(const char* pattern, unsigned mask = 0x16) {
    std::vector<std::string> out;
    dos::FindRecord rec;
    // A nonzero status ends the list whatever its reason, so a search that fails at once gives an
    // empty one.
    for (int st = machine->find_first(pattern, mask, rec); st == 0; st = machine->find_next(rec))
      out.push_back(rec.name);
    return out;
  }
};

TEST_F(MachineNamesTest, AliasesReachTheHostFiles) {
  c_drive.write("Long File Name.txt", "long");
  c_drive.write("Long File Name.doc", "doc");
  c_drive.mkdir("My Documents");
  c_drive.write("My Documents/Report 2024.txt", "r");
  // Both long files get ~1 because a number only has to be unique together with its extension.
  EXPECT_EQ(list("*.*"), (std::vector<std::string>{"LONGFI~1.DOC", "LONGFI~1.TXT", "MYDOCU~1"}));
  EXPECT_EQ(list("MYDOCU~1\\*.*"), (std::vector<std::string>{".", "..", "REPORT~1.TXT"}));
  // Source and target go through the folder's alias in different case; the host folder keeps its
  // long name, as the read after this shows.
  ASSERT_EQ(machine->rename("c:\\mydocu~1\\report~1.txt", "C:\\MYDOCU~1\\R.TXT"), 0);
  EXPECT_EQ(c_drive.read("My Documents/R.TXT"), "r");
  // A host change shows at the next call: the folder's times invalidate its names.
  c_drive.write("My Documents/new one.txt", "n");
  EXPECT_EQ(list("mydocu~1/*.txt"), (std::vector<std::string>{"NEWONE~1.TXT", "R.TXT"}));
}

TEST_F(MachineNamesTest, AliasesAreTheSameInEveryMachineOverTheSameContent) {
  for (const char* n : {"Quarterly Report.txt", "quarterly-report.txt", "QUARTERLY REPORT.TXT",
                        ".hidden config", "a.b.c.d"})
    c_drive.write(n, "");
  const auto first = list("*.*", 0x16);
  // The three QUARTE names differ on the host in case or in a hyphen, yet share base and
  // extension, so they take 1 to 3.
  EXPECT_EQ(first, (std::vector<std::string>{"ABC~1.D", "HIDDEN~1", "QUARTE~1.TXT", "QUARTE~2.TXT",
                                             "QUARTE~3.TXT"}));
  dos::Config config;
  config.mounts = {{'C', c_drive.path()}};
  config.speaker = "off";
  remount(config);
  // Equal lists mean that the numbers follow from the folder's content and not from something kept
  // from before the remount.
  EXPECT_EQ(list("*.*", 0x16), first);
}

TEST_F(MachineNamesTest, LookupsIgnoreCaseAndNewNamesAreDosNames) {
  c_drive.write("MixedCase.Txt", "m");
  dos::FindRecord rec;
  // The long name is cut to MIXEDCAS.TXT, which the file does not have: it shows as an alias.
  EXPECT_EQ(machine->find_first("mixedcase.txt", 0, rec), 18);
  ASSERT_EQ(machine->find_first("mixedc~1.txt", 0, rec), 0);
  EXPECT_STREQ(rec.name, "MIXEDC~1.TXT");
  ASSERT_EQ(machine->make_dir("c:/newdir"), 0);
  // The pattern asks for a blank extension, which keeps MIXEDC~1.TXT out; the folder asked for in
  // small letters shows in capitals.
  EXPECT_EQ(list("*.", 0x10), (std::vector<std::string>{"NEWDIR"}));
  // The path passes through NEWDIR on the host, so on a file system that minds case it resolves
  // only if the folder was created in capitals.
  EXPECT_EQ(c_drive.read("NEWDIR/../MixedCase.Txt"), "m");
}

}  // namespace
