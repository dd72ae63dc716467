// The file and folder services by name: remove, rename, make, change and remove folders.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "dos/machine.h"
#include "support/dos_fixture.h"

namespace {

class DirOpsTest : public testing_support::DosFixture {
 protected:
  bool host_exists(const testing_support::ScopedTempDir& d, const std::string& rel) {
    struct stat st {};
    return lstat((d / rel).c_str(), &st) == 0;
  }
};

TEST_F(DirOpsTest, RenameRules) {
  c_drive.write("A.TXT", "a");
  c_drive.write("B.TXT", "b");
  c_drive.write("sub/S.TXT", "s");
  c_drive.mkdir("DIR1");
  c_drive.mkdir("sub/inner");
  d_drive.write("D.TXT", "d");
  struct Case {
    const char* from;
    const char* to;
    int flag;
    int error;  // last_error when it fails
  } cases[] = {
      {"A.TXT", "B.TXT", -1, 5},       // an existing target
      {"A.TXT", "b.txt", -1, 5},       // the same, in other letters
      {"A.TXT", "D:\\X.TXT", -1, 17},  // another drive
      {"NONE.TXT", "X.TXT", -1, 2},
      {"NOWHERE\\A.TXT", "X.TXT", -1, 3},
      {"A.TXT", "NOWHERE\\X.TXT", -1, 3},
      {"A.TXT", "BAD.NAME.TXT", -1, 2},
      {"DIR1", "SUB\\DIR1", -1, 5},       // a folder is not moved
      {"A.TXT", "SUB\\MOVED.TXT", 0, 0},  // a file moves between folders of one drive
      {"DIR1", "DIR2", 0, 0},             // a folder is renamed in place
      {"SUB\\INNER", "SUB\\INNER2", 0, 0},
      {"B.TXT", "longname.text", 0, 0},  // the new name is the DOS name, cut to 8.3
  };
  for (const Case& c : cases) {
    EXPECT_EQ(machine->rename(c.from, c.to), c.flag) << c.from << " -> " << c.to;
    if (c.flag != 0) {
      EXPECT_EQ(machine->last_error(), c.error) << c.from << " -> " << c.to;
    }
  }
  EXPECT_EQ(c_drive.read("sub/MOVED.TXT"), "a");
  EXPECT_TRUE(host_exists(c_drive, "DIR2"));
  EXPECT_TRUE(host_exists(c_drive, "sub/INNER2"));
  EXPECT_EQ(c_drive.read("LONGNAME.TEX"), "b");
  EXPECT_EQ(d_drive.read("D.TXT"), "d");
}

TEST_F(DirOpsTest, TheCurrentDirectoryIsNotRemovedOrRenamed) {
  c_drive.mkdir("work/deeper");
  ASSERT_EQ(machine->change_dir("\\WORK\\DEEPER"), 0);
  EXPECT_EQ(machine->remove_dir("\\WORK\\DEEPER"), -1);
  EXPECT_EQ(machine->last_error(), 16);
  EXPECT_EQ(machine->remove_dir("."), -1);
  EXPECT_EQ(machine->last_error(), 16);
  EXPECT_EQ(machine->rename("\\WORK", "\\PLAY"), -1);
  EXPECT_EQ(machine->remove_dir("\\WORK"), -1);  // not empty
  EXPECT_EQ(machine->last_error(), 5);
  // D:'s current directory is D:'s own: it does not guard a folder of C:.
  ASSERT_EQ(machine->change_dir("\\"), 0);
  EXPECT_EQ(machine->remove_dir("WORK\\DEEPER"), 0);
  EXPECT_FALSE(host_exists(c_drive, "work/deeper"));
}

TEST_F(DirOpsTest, MakeAndRemove) {
  struct Case {
    const char* path;
    int flag;
    int error;
  } make[] = {
      {"NEW", 0, 0},   {"new", -1, 5}, {"NEW\\SUB", 0, 0}, {"NONE\\SUB", -1, 3},
      {"C:\\", -1, 5}, {"A*B", -1, 2}, {"D:\\NEWD", 0, 0}, {"Q:\\X", -1, 3},
  };
  for (const Case& c : make) {
    EXPECT_EQ(machine->make_dir(c.path), c.flag) << "make " << c.path;
    if (c.flag != 0) {
      EXPECT_EQ(machine->last_error(), c.error) << "make " << c.path;
    }
  }
  EXPECT_TRUE(host_exists(c_drive, "NEW/SUB"));
  EXPECT_TRUE(host_exists(d_drive, "NEWD"));
  c_drive.write("FILE.TXT", "");
  EXPECT_EQ(machine->make_dir("FILE.TXT"), -1);
  EXPECT_EQ(machine->remove_dir("FILE.TXT"), -1);
  EXPECT_EQ(machine->remove_dir("NEW"), -1);  // not empty
  EXPECT_EQ(machine->last_error(), 5);
  EXPECT_EQ(machine->remove_dir("NEW\\SUB"), 0);
  EXPECT_EQ(machine->remove_dir("NEW"), 0);
  EXPECT_EQ(machine->remove_dir("NEW"), -1);
  EXPECT_EQ(machine->last_error(), 3);
}

TEST_F(DirOpsTest, RemoveFile) {
  c_drive.write("sub/GONE.TXT", "");
  c_drive.mkdir("sub/folder");
  EXPECT_EQ(machine->remove_file("c:/sub/gone.txt"), 0);
  EXPECT_FALSE(host_exists(c_drive, "sub/GONE.TXT"));
  EXPECT_EQ(machine->remove_file("SUB\\GONE.TXT"), -1);
  EXPECT_EQ(machine->last_error(), 2);
  EXPECT_EQ(machine->remove_file("SUB\\FOLDER"), -1);  // never a folder
  EXPECT_EQ(machine->last_error(), 5);
  EXPECT_TRUE(host_exists(c_drive, "sub/folder"));
  EXPECT_EQ(machine->remove_file("SUB\\*.*"), -1);
}

TEST_F(DirOpsTest, AttributesOfRootAndSymlinkedFolders) {
  c_drive.mkdir("real");
  c_drive.write("real/IN.TXT", "in");
  ASSERT_EQ(symlink("real", (c_drive / "LINKED").c_str()), 0);
  unsigned a = 0;
  ASSERT_EQ(machine->get_attributes("LINKED", a), 0);
  EXPECT_EQ(a, 0x10u);
  ASSERT_EQ(machine->change_dir("LINKED"), 0);
  dos::FindRecord rec;
  ASSERT_EQ(machine->find_first("IN.TXT", 0, rec), 0);
  EXPECT_EQ(machine->remove_dir("\\LINKED"), -1);  // a link is not a folder to remove
  EXPECT_TRUE(host_exists(c_drive, "real/IN.TXT"));
}

}  // namespace
