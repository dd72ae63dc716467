// The drive table, current drives and directories, and the machine's set-up from the environment.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "dos/machine.h"
#include "support/dos_fixture.h"
#include "support/temp_dir.h"

namespace {

using testing_support::DosFixture;
using testing_support::ScopedTempDir;

// Exercises the mounted drives: which one is current, the directory each keeps for itself, the
// free-space counts, and how a Config is built and turned into a Machine. Drives are numbered from
// 1 for A:, so C: is 3 and D: is 4. The DosFixture tests work on a ready machine with C: and D:
// mounted, and remount puts another table in place. The EnvironmentTest cases set variables first
// and then call config_from_environment, whose result Machine::create takes. Failures come back as
// -1, a status or a null result, or with a message in the error string.
std::string cwd_of(dos::Machine& m, int drive) {
  char buf[260];
  const char* r = m.current_dir_of(drive, buf, sizeof buf);
  return r ? std::string(r) : std::string("(null)");
}

class DrivesTest : public DosFixture {};

// Number 0 stands for the current drive when a directory is asked for, but change_drive refuses
// it. The last check shows that a refused change leaves the earlier choice, D:, in force.
TEST_F(DrivesTest, CurrentDriveAndRootDirectories) {
  EXPECT_EQ(machine->current_drive(), 3);
  EXPECT_EQ(cwd_of(*machine, 0), "C:\\");
  EXPECT_EQ(cwd_of(*machine, 4), "D:\\");
  EXPECT_EQ(cwd_of(*machine, 5), "(null)");  // E: is not mounted
  EXPECT_EQ(cwd_of(*machine, 27), "(null)");
  EXPECT_EQ(machine->change_drive(4), 0);
  EXPECT_EQ(machine->current_drive(), 4);
  EXPECT_EQ(machine->change_drive(5), -1);
  EXPECT_EQ(machine->change_drive(0), -1);
  EXPECT_EQ(machine->current_drive(), 4);
}

// Naming a drive in the path sets that drive's directory without making the drive current: after
// D:\WORK the current drive is still 3. A path such as D:.. starts from D:'s own directory, not
// from that of C:.
TEST_F(DrivesTest, ChangeDirSetsTheDriveItNames) {
  c_drive.mkdir("acad/support");
  d_drive.mkdir("Work");
  ASSERT_EQ(machine->change_dir("c:/acad/support"), 0);
  EXPECT_EQ(cwd_of(*machine, 0), "C:\\ACAD\\SUPPORT");
  ASSERT_EQ(machine->change_dir(".."), 0);
  EXPECT_EQ(cwd_of(*machine, 0), "C:\\ACAD");
  ASSERT_EQ(machine->change_dir("D:\\WORK"), 0);
  EXPECT_EQ(machine->current_drive(), 3);
  EXPECT_EQ(cwd_of(*machine, 4), "D:\\WORK");
  ASSERT_EQ(machine->change_dir("D:.."), 0);
  EXPECT_EQ(cwd_of(*machine, 4), "D:\\");
  EXPECT_EQ(machine->change_dir("D:.."), -1);  // above the root
  EXPECT_EQ(machine->last_error(), 3);
  EXPECT_EQ(machine->change_dir("NOWHERE"), -1);
  EXPECT_EQ(machine->last_error(), 3);
  // C:'s directory is still C:\ACAD here, so the relative name does find the file. It fails
  // because a file cannot be entered, and the directory stays as it was.
  c_drive.write("acad/file.txt", "x");
  EXPECT_EQ(machine->change_dir("FILE.TXT"), -1);
  EXPECT_EQ(cwd_of(*machine, 0), "C:\\ACAD");
}

TEST_F(DrivesTest, CurrentDirThatDoesNotFit) {
  c_drive.mkdir("abcdefgh");
  ASSERT_EQ(machine->change_dir("\\ABCDEFGH"), 0);
  // The drive and root take 3 characters and the name 8, which makes 11 before the NUL. The array
  // holds 12, so only the size passed in differs between the two calls.
  char buf[12];
  EXPECT_EQ(machine->current_dir(buf, 11), nullptr);  // "C:\ABCDEFGH" needs 12 with its NUL
  EXPECT_STREQ(machine->current_dir(buf, 12), "C:\\ABCDEFGH");
}

TEST_F(DrivesTest, DriveWithoutMedia) {
  dos::Config config;
  // An empty folder string mounts the letter with no media in it.
  config.mounts = {{'A', ""}, {'C', c_drive.path()}};
  config.speaker = "off";
  remount(config);
  // A: comes first in the table, yet the machine starts on C:.
  EXPECT_EQ(machine->current_drive(), 3);
  EXPECT_EQ(machine->change_drive(1), 0);
  EXPECT_EQ(cwd_of(*machine, 0), "A:\\");
  dos::FindRecord rec;
  // A: is current by now, so these relative names refer to the drive without media. find_first
  // returns its status directly, while make_dir returns -1.
  EXPECT_EQ(machine->find_first("*.*", 0, rec), 3);
  EXPECT_EQ(machine->make_dir("X"), -1);
  dos::DiskFree df;
  EXPECT_NE(machine->disk_free(1, df), 0);
  EXPECT_EQ(machine->disk_free(3, df), 0);
}

TEST_F(DrivesTest, FreeSpaceFitsDosCounts) {
  dos::DiskFree df;
  ASSERT_EQ(machine->disk_free(0, df), 0);
  EXPECT_EQ(df.bytes_per_sector, 512);
  const unsigned spc = df.sectors_per_cluster;
  EXPECT_TRUE(spc == 1 || spc == 2 || spc == 4 || spc == 8 || spc == 16 || spc == 32 || spc == 64)
      << spc;
  EXPECT_LE(df.avail_clusters, df.total_clusters);
  // The first factor is widened to 64 bits so that the check itself cannot wrap. With 64 sectors
  // of 512 bytes a cluster is 32768 bytes, and 65535 clusters give 2147450880, just under the
  // limit of 2147483648; one more cluster would reach it.
  const uint64_t bytes = uint64_t{df.avail_clusters} * spc * df.bytes_per_sector;
  EXPECT_LT(bytes, uint64_t{1} << 31);  // the 32-bit product never turns negative
  EXPECT_NE(machine->disk_free(26, df), 0);
}

// --- Set-up from the environment ----------------------------------------------------------------

class EnvironmentTest : public ::testing::Test {
 protected:
  // The environment belongs to the whole process. Clearing before a test drops what the shell had
  // set, and clearing after it keeps one test's drives out of the next.
  void SetUp() override { clear(); }
  void TearDown() override { clear(); }
  static void clear() {
    for (char c = 'A'; c <= 'Z'; ++c) unsetenv((std::string("KARVEN_DRIVE_") + c).c_str());
    unsetenv("KARVEN_DRIVE_cc");
    unsetenv("KARVEN_CURRENT_DRIVE");
    unsetenv("KARVEN_DOS_VERSION");
    unsetenv("KARVEN_SPEAKER");
  }
};

TEST_F(EnvironmentTest, NoDriveVariableMountsCOnTheCurrentFolder) {
  std::string error;
  auto config = dos::config_from_environment(error);
  ASSERT_TRUE(config) << error;
  ASSERT_EQ(config->mounts.size(), 1u);
  EXPECT_EQ(config->mounts[0].letter, 'C');
  // The working folder depends on where the tests are run, so the check is only that one was
  // filled in.
  EXPECT_FALSE(config->mounts[0].folder.empty());
  EXPECT_EQ(config->version_major, 6);
  EXPECT_EQ(config->version_minor, 22);
}

TEST_F(EnvironmentTest, DrivesCurrentVersionAndSpeaker) {
  ScopedTempDir d, e;
  setenv("KARVEN_DRIVE_D", d.path().c_str(), 1);
  setenv("KARVEN_DRIVE_E", e.path().c_str(), 1);
  // A variable set to nothing still counts as a mount, which is why three are expected below.
  setenv("KARVEN_DRIVE_A", "", 1);
  setenv("KARVEN_CURRENT_DRIVE", "E", 1);
  setenv("KARVEN_DOS_VERSION", "5.0", 1);
  setenv("KARVEN_SPEAKER", "off", 1);
  std::string error;
  auto config = dos::config_from_environment(error);
  ASSERT_TRUE(config) << error;
  EXPECT_EQ(config->mounts.size(), 3u);
  EXPECT_EQ(config->current, 'E');
  EXPECT_EQ(config->version_major, 5);
  EXPECT_EQ(config->version_minor, 0);
  EXPECT_EQ(config->speaker, "off");
  auto m = dos::Machine::create(*config, error);
  ASSERT_TRUE(m) << error;
  EXPECT_EQ(m->current_drive(), 5);
  EXPECT_EQ(m->change_drive(1), 0);  // A: without media can be made current
}

TEST_F(EnvironmentTest, BadTablesAreRefusedWithAMessage) {
  ScopedTempDir d;
  const std::string file = d.write("plain.txt", "x");
  struct Case {
    const char* name;
    std::string value;
    const char* expect_in_error;
  } cases[] = {
      {"KARVEN_DRIVE_D", d.path() + "/missing", "does not exist"},
      {"KARVEN_DRIVE_D", file, "not a folder"},
      {"KARVEN_DRIVE_cc", d.path(), "bad drive variable"},
      {"KARVEN_CURRENT_DRIVE", "Q", "no mounted drive"},
      {"KARVEN_DOS_VERSION", "six", "not a version"},
  };
  for (const Case& c : cases) {
    // Each case must stand alone: a variable left from the case before could raise its own error
    // first and hide the one expected here.
    clear();
    setenv(c.name, c.value.c_str(), 1);
    std::string error;
    EXPECT_FALSE(dos::config_from_environment(error)) << c.name << "=" << c.value;
    EXPECT_NE(error.find(c.expect_in_error), std::string::npos)
        << c.name << "=" << c.value << " gave: " << error;
  }
}

TEST(MachineCreateTest, RefusesALetterTwiceAndAMissingFolder) {
  ScopedTempDir d;
  std::string error;
  dos::Config twice;
  twice.mounts = {{'D', d.path()}, {'D', d.path()}};
  EXPECT_FALSE(dos::Machine::create(twice, error));
  EXPECT_NE(error.find("twice"), std::string::npos) << error;
  dos::Config missing;
  missing.mounts = {{'C', d.path() + "/nope"}};
  EXPECT_FALSE(dos::Machine::create(missing, error));
  EXPECT_NE(error.find("nope"), std::string::npos) << error;
  dos::Config first;
  // Both letters share one folder, which is allowed; only a repeated letter is refused. F: is
  // listed first, but the result is 5, which is E:.
  first.mounts = {{'F', d.path()}, {'E', d.path()}};
  auto m = dos::Machine::create(first, error);
  ASSERT_TRUE(m) << error;
  EXPECT_EQ(m->current_drive(), 5);  // no C: the first mounted, by letter
}

}  // namespace
