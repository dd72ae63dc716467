// The drive an INI path names, against the current drive, and making the old one current again.
#include "dos/machine.h"
#include "ini/drive_switch.h"
#include "support/dos_fixture.h"

namespace {

class DriveSwitchTest : public testing_support::DosFixture {};

TEST_F(DriveSwitchTest, DriveOfAPath) {
  struct Case {
    const char* path;
    int returned;
    int drive;  // stored in the out parameter (-7: left as it was)
  } cases[] = {
      {"X.INI", 0, -7},         {"\\DIR\\X.INI", 0, -7}, {"C:\\X.INI", 0, -7},
      {"c:x.ini", 0, -7},       {"D:\\X.INI", 3, 4},     {"d:x.ini", 3, 4},
      {"a:", 3, 1},             {"Z:\\", 3, 26},         {"1:\\X.INI", -1, -7},
      {"[:\\X.INI", -1, -7},    {"`:\\X.INI", -1, -7},   {"", 0, -7},
      {"C", 0, -7},
  };
  for (const Case& c : cases) {
    int drive = -7;
    EXPECT_EQ(ini::drive_switch_for_path(c.path, drive), c.returned) << "path=" << c.path;
    EXPECT_EQ(drive, c.drive) << "path=" << c.path;
  }
}

TEST_F(DriveSwitchTest, RestoreDrive) {
  EXPECT_EQ(ini::restore_drive(0, 1), 1);
  ASSERT_EQ(machine->change_drive(4), 0);
  EXPECT_EQ(ini::restore_drive(3, 1), 1);
  EXPECT_EQ(machine->current_drive(), 3);
  EXPECT_EQ(ini::restore_drive(3, 0), 0);
  EXPECT_EQ(ini::restore_drive(5, 1), 0) << "E: is not mounted";
  EXPECT_EQ(machine->current_drive(), 3);
}

}  // namespace
