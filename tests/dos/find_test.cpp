// Find-first and find-next in both forms: masks, order, records, snapshots.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dos/machine.h"
#include "support/dos_fixture.h"

namespace {

using Names = std::vector<std::string>;

// Checks searches over a folder: find_first takes a pattern and an attribute mask and fills a
// record, and find_next moves that same record on. Status 0 means an entry was delivered and 18
// that there are no more. The entries are a snapshot taken when the search starts, so later
// changes show only in a new search. The second form, find, does the same work on whichever record
// was last passed to designate. Most tests create host files through c_drive and compare the DOS
// names that list collects.
class FindTest : public testing_support::DosFixture {
 protected:
  Names list(const std::string& pattern, unsigned mask) {
    Names out;
    dos::FindRecord rec;
    // A nonzero status of either call ends the loop, so a search that fails at once and one that
    // matches nothing both give an empty list.
    for (int st = machine->find_first(pattern, mask, rec); st == 0; st = machine->find_next(rec))
      out.push_back(rec.name);
    return out;
  }
  // A folder with one entry of each kind.
  void populate() {
    c_drive.mkdir("sub/inner");
    c_drive.write("sub/plain.txt", "p");
    c_drive.write("sub/ro.txt", "r");
    c_drive.write("sub/hidden.txt", "h");
    c_drive.write("sub/system.txt", "s");
    c_drive.write("sub/hs.txt", "hs");
    c_drive.write("sub/.dotfile", "d");
    // Each value is the archive bit 0x20 plus read-only 0x01, hidden 0x02 or system 0x04; 0x26 is
    // hidden and system together. An ASSERT that fails here leaves populate only, not the test
    // that called it.
    ASSERT_EQ(machine->set_attributes("C:\\SUB\\RO.TXT", 0x21), 0);
    ASSERT_EQ(machine->set_attributes("C:\\SUB\\HIDDEN.TXT", 0x22), 0);
    ASSERT_EQ(machine->set_attributes("C:\\SUB\\SYSTEM.TXT", 0x24), 0);
    ASSERT_EQ(machine->set_attributes("C:\\SUB\\HS.TXT", 0x26), 0);
  }
};

TEST_F(FindTest, AttributeMasks) {
  populate();
  // An entry is listed when its hidden, system and folder bits are all present in the mask.
  // Read-only and archive do not count, so RO.TXT appears even under 0x00. HS.TXT carries 0x06:
  // under mask 0x02 its system bit is not covered and it is left out. The file with a leading dot
  // is treated as hidden although no attribute was set on it.
  struct Case {
    unsigned mask;
    Names names;
  } cases[] = {
      {0x00, {"PLAIN.TXT", "RO.TXT"}},
      {0x10, {".", "..", "INNER", "PLAIN.TXT", "RO.TXT"}},
      {0x16,
       {".", "..", "DOTFIL~1", "HIDDEN.TXT", "HS.TXT", "INNER", "PLAIN.TXT", "RO.TXT",
        "SYSTEM.TXT"}},
      {0x27, {"DOTFIL~1", "HIDDEN.TXT", "HS.TXT", "PLAIN.TXT", "RO.TXT", "SYSTEM.TXT"}},
      {0x02, {"DOTFIL~1", "HIDDEN.TXT", "PLAIN.TXT", "RO.TXT"}},  // hidden+system needs both
      {0x08, {}},                                                 // the volume label alone
      {0xFFFF,
       {".", "..", "DOTFIL~1", "HIDDEN.TXT", "HS.TXT", "INNER", "PLAIN.TXT", "RO.TXT",
        "SYSTEM.TXT"}},
  };
  for (const Case& c : cases) EXPECT_EQ(list("C:\\SUB\\*.*", c.mask), c.names) << "mask=" << c.mask;
}

TEST_F(FindTest, RecordFieldsAndRootHasNoDotEntries) {
  c_drive.write("ACAD.PGP", std::string(512, 'x'));
  c_drive.mkdir("DIR");
  dos::FindRecord rec;
  // Folders are asked for with 0x10, so "." and ".." would sort ahead of ACAD.PGP if the root had
  // them.
  ASSERT_EQ(machine->find_first("*.*", 0x10, rec), 0);
  EXPECT_STREQ(rec.name, "ACAD.PGP");
  EXPECT_EQ(rec.size, 512u);
  EXPECT_EQ(rec.true_size, 512u);
  EXPECT_EQ(rec.attrib, 0x20);
  EXPECT_NE(rec.wr_date, 0);
  ASSERT_EQ(machine->find_next(rec), 0);
  EXPECT_STREQ(rec.name, "DIR");
  EXPECT_EQ(rec.attrib, 0x10);
  EXPECT_EQ(rec.size, 0u);
  EXPECT_EQ(machine->find_next(rec), 18);
  // A finished search stays finished, however often it is asked again.
  EXPECT_EQ(machine->find_next(rec), 18);
  // A failed find-first leaves the record walking nothing, whatever it held.
  ASSERT_EQ(machine->find_first("*.*", 0x10, rec), 0);
  EXPECT_EQ(machine->find_first("*.NONE", 0x10, rec), 18);
  EXPECT_EQ(machine->find_next(rec), 18);
}

TEST_F(FindTest, StatusCodes) {
  c_drive.write("A.TXT", "a");
  dos::FindRecord rec;
  // 18 means that the folder was found but nothing in it matched, 3 that the folder part cannot be
  // reached, and 2 that the last name is no valid 8.3 name. A file used as a folder, a wildcard in
  // the folder part and a step above the root all give 3.
  struct Case {
    const char* pattern;
    int status;
  } cases[] = {
      {"*.DWG", 18}, {"NOSUCH\\*.*", 3}, {"Q:\\*.*", 3}, {"A.TXT\\*.*", 3}, {"..\\*.*", 3},
      {"A.B.C", 2},  {"A.TXT", 0},       {"a.txt", 0},   {"C:\\", 18},      {"*.*\\X", 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(machine->find_first(c.pattern, 0, rec), c.status) << "pattern=" << c.pattern;
}

TEST_F(FindTest, OrderIsByDosNameWhateverTheHostOrder) {
  for (const char* n : {"zeta.txt", "Alpha.txt", "b", "a-b", "a.b", "a", "_x", "1"})
    c_drive.write(std::string("o/") + n, "");
  // Names compare by character code after conversion to upper case: '-' (0x2D) comes before '.'
  // (0x2E), and '_' (0x5F) after 'Z' (0x5A).
  EXPECT_EQ(list("O\\*.*", 0), (Names{"1", "A", "A-B", "A.B", "ALPHA.TXT", "B", "ZETA.TXT", "_X"}));
}

TEST_F(FindTest, LargeFilesCarryTheirTrueSize) {
  const std::string path = c_drive.write("BIG.DAT", "");
  ASSERT_EQ(truncate(path.c_str(), (off_t{5} << 30) + 7), 0);  // sparse: no space taken
  dos::FindRecord rec;
  ASSERT_EQ(machine->find_first("BIG.DAT", 0, rec), 0);
  EXPECT_EQ(rec.true_size, (uint64_t{5} << 30) + 7);
  // The 32-bit field keeps the low bits: 5368709127 bytes show up as 1073741831.
  EXPECT_EQ(rec.size, static_cast<uint32_t>((uint64_t{5} << 30) + 7));
}

TEST_F(FindTest, DeletingAndRenamingDuringTheWalkIsSafe) {
  for (int i = 0; i < 50; ++i) c_drive.write("w/F" + std::to_string(i) + ".TXT", "x");
  dos::FindRecord rec;
  Names seen;
  for (int st = machine->find_first("W\\*.TXT", 0, rec); st == 0; st = machine->find_next(rec)) {
    seen.push_back(rec.name);
    // F9.TXT sorts last, after F49.TXT, so it is still to come when the first entry, F0.TXT,
    // triggers the rename below. Its turn arrives under the old name, and removing that must fail.
    const bool renamed_away = seen.back() == "F9.TXT";
    EXPECT_EQ(machine->remove_file(std::string("W\\") + rec.name), renamed_away ? -1 : 0)
        << rec.name;
    // Rename an entry that comes later in the walk: the snapshot still has its old name.
    if (seen.size() == 1) {
      ASSERT_EQ(machine->rename("W\\F9.TXT", "W\\RENAMED.TXT"), 0);
    }
  }
  EXPECT_EQ(seen.size(), 50u);
  EXPECT_EQ(list("W\\*.*", 0), (Names{"RENAMED.TXT"}));
}

TEST_F(FindTest, AHostChangeIsSeenAtTheNextFind) {
  c_drive.write("one.txt", "");
  EXPECT_EQ(list("*.TXT", 0), (Names{"ONE.TXT"}));
  c_drive.write("two.txt", "");
  // This is the C library's rename, done behind the machine's back. The new name does not fit 8.3,
  // so it is listed by a short alias.
  ASSERT_EQ(::rename((c_drive / "one.txt").c_str(), (c_drive / "Three Long.txt").c_str()), 0);
  EXPECT_EQ(list("*.TXT", 0), (Names{"THREEL~1.TXT", "TWO.TXT"}));
}

TEST_F(FindTest, AbandonedSearchesAreReclaimed) {
  for (int i = 0; i < 3; ++i) c_drive.write("F" + std::to_string(i) + ".TXT", "");
  // Callers that take only the first entry: far more searches than the bound.
  std::vector<dos::FindRecord> first(9000);
  for (auto& rec : first) ASSERT_EQ(machine->find_first("*.TXT", 0, rec), 0);
  // The oldest were reclaimed: their records report no more. The newest still walk.
  EXPECT_EQ(machine->find_next(first.front()), 18);
  ASSERT_EQ(machine->find_next(first.back()), 0);
  EXPECT_STREQ(first.back().name, "F1.TXT");
  // Many searches open at once below the bound all walk to their end.
  std::vector<dos::FindRecord> open(1000);
  // Each record now stands on F0.TXT, so two steps reach F2.TXT and a third finds the end.
  for (auto& rec : open) ASSERT_EQ(machine->find_first("*.TXT", 0, rec), 0);
  for (auto& rec : open) {
    ASSERT_EQ(machine->find_next(rec), 0);
    ASSERT_EQ(machine->find_next(rec), 0);
    EXPECT_STREQ(rec.name, "F2.TXT");
    EXPECT_EQ(machine->find_next(rec), 18);
  }
}

TEST_F(FindTest, SecondFormWorksOnTheDesignatedRecord) {
  c_drive.write("a/X.DWG", "");
  c_drive.write("a/b/Y.DWG", "");
  c_drive.write("Z.DWG", "");
  // The searches go on through these records after designate returns, so both must live as long as
  // they are in use.
  dos::FindRecord outer, inner;
  EXPECT_FALSE(machine->find("*.*", 0, 0));  // nothing designated yet
  machine->designate(&outer);
  // The second argument is 0 to start a search and 1 to continue, when the pattern is ignored.
  // "*." matches names without an extension, so X.DWG never appears and the walk is ".", "..",
  // "B".
  ASSERT_TRUE(machine->find("\\A\\*.", 0, 0x10));
  EXPECT_STREQ(outer.name, ".");
  machine->designate(&inner);
  ASSERT_TRUE(machine->find("\\A\\B\\*.DWG", 0, 0));
  EXPECT_STREQ(inner.name, "Y.DWG");
  EXPECT_FALSE(machine->find("ignored", 1, 0));
  machine->designate(&outer);  // the outer search goes on where it was
  ASSERT_TRUE(machine->find("ignored", 1, 0x10));
  EXPECT_STREQ(outer.name, "..");
  ASSERT_TRUE(machine->find("ignored", 1, 0x10));
  EXPECT_STREQ(outer.name, "B");
  EXPECT_FALSE(machine->find("ignored", 1, 0x10));
}

TEST_F(FindTest, OnlyFilesAndFoldersAreVisible) {
  c_drive.write("REAL.TXT", "");
  ASSERT_EQ(mkfifo((c_drive / "PIPE.TXT").c_str(), 0644), 0);
  // Making a device node needs root rights on Linux; without them the test fails at this line.
  ASSERT_EQ(mknod((c_drive / "NODE.TXT").c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);
  ASSERT_EQ(symlink("REAL.TXT", (c_drive / "LINK.TXT").c_str()), 0);
  // A link is judged by what it points to: the one to a file is listed, the one to a pipe is not.
  ASSERT_EQ(symlink("PIPE.TXT", (c_drive / "TOPIPE.TXT").c_str()), 0);
  EXPECT_EQ(list("*.*", 0xFFFF), (Names{"LINK.TXT", "REAL.TXT"}));
  dos::FindRecord rec;
  EXPECT_EQ(machine->find_first("PIPE.TXT", 0xFFFF, rec), 18);
}

}  // namespace
