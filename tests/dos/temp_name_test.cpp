// Temporary names: "\<n>" in the current drive's root, one counter for the machine's life.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "dos/machine.h"
#include "support/dos_fixture.h"

namespace {

using testing_support::DosFixture;

class TempNameTest : public DosFixture {
 protected:
  std::string next() {
    char buf[16] = "unchanged";
    const char* name = machine->temp_name(buf);
    return name == nullptr ? "(null)" : name;
  }
};

TEST_F(TempNameTest, CountsFromTwoAndSkipsTakenNames) {
  EXPECT_EQ(next(), "\\2");
  EXPECT_EQ(next(), "\\3");
  c_drive.write("4", "taken");
  ASSERT_EQ(mkfifo((c_drive / "5").c_str(), 0666),
            0);  // DOS does not see it; it is taken all the same
  c_drive.mkdir("6");
  EXPECT_EQ(next(), "\\7");
  // A name is only a name: nothing was created.
  struct stat st {};
  EXPECT_NE(stat((c_drive / "7").c_str(), &st), 0);
}

TEST_F(TempNameTest, CounterIsTheMachinesAcrossDrives) {
  EXPECT_EQ(next(), "\\2");
  ASSERT_EQ(machine->change_drive(4), 0);
  c_drive.write("3", "taken on C: only");
  EXPECT_EQ(next(), "\\3");  // D:'s root has no file 3
  EXPECT_EQ(next(), "\\4");
}

TEST_F(TempNameTest, WrapsFrom65535ToOne) {
  for (int n = 2; n < 65535; ++n) ASSERT_EQ(next(), "\\" + std::to_string(n));
  EXPECT_EQ(next(), "\\65535");
  EXPECT_EQ(next(), "\\1");
  EXPECT_EQ(next(), "\\2");
}

TEST_F(TempNameTest, NoNameWhenEveryNumberIsTaken) {
  for (int n = 1; n <= 65535; ++n) {
    const int fd = open((c_drive / std::to_string(n)).c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0) << "n=" << n;
    close(fd);
  }
  EXPECT_EQ(next(), "(null)");
  ASSERT_EQ(unlink((c_drive / "9").c_str()), 0);
  EXPECT_EQ(next(), "\\9");  // the counter went once round; the next free number is found
}

TEST_F(TempNameTest, DriveWithoutMediaGivesNoName) {
  dos::Config config;
  config.mounts = {{'A', ""}, {'C', c_drive.path()}};
  config.current = 'A';
  config.speaker = "off";
  remount(config);
  EXPECT_EQ(next(), "(null)");
}

}  // namespace
