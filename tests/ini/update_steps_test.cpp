// The steps of an update seen from outside: another process taking the temporary name, the file
// becoming read-only mid-way, and a process killed after each step.
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "ini/ini_functions.h"
#include "ini/ini_update.h"
#include "ini_calls.h"
#include "child_process.h"
#include "support/dos_fixture.h"

namespace {

using ini::UpdateStep;
using ini_tests::call;
using ini_tests::entries_of;
using ini_tests::names;
using ini_tests::strs;

// What the hooks act on; set by each test before it installs its hook.
std::string g_root;                // host folder of the drive the update runs on
std::string g_ini;                 // host path of the INI file
UpdateStep g_step = UpdateStep::replaced;
int g_calls = 0;

class UpdateStepsTest : public testing_support::DosFixture {
 protected:
  void TearDown() override {
    ini::set_update_hook(nullptr);
    DosFixture::TearDown();
  }
};

/// Plays another process that creates a file under the first temporary name just made.
void take_first_name(UpdateStep step, std::string_view temp_path) {
  if (step != UpdateStep::temp_named || g_calls++ > 0) return;
  const std::string host = g_root + "/" + std::string(temp_path.substr(1));
  FILE* f = std::fopen(host.c_str(), "wx");
  if (f != nullptr) {
    std::fputs("another process's file", f);
    std::fclose(f);
  }
}

TEST_F(UpdateStepsTest, TemporaryNameTakenAtTheSameMoment) {
  g_root = c_drive.path();
  g_calls = 0;
  c_drive.write("T.INI", "[S]\r\nk=1\r\n");
  ini::set_update_hook(take_first_name);
  EXPECT_EQ(call(kar_setini, strs({"S", "k", "2", "T.INI"})), "T");
  EXPECT_EQ(c_drive.read("T.INI"), "[S]\r\nk=2\r\n");
  EXPECT_EQ(entries_of(c_drive.path()), names({"2", "T.INI"}));
  EXPECT_EQ(c_drive.read("2"), "another process's file");
}

/// Makes the INI file read-only once the temporary file is written.
void make_read_only(UpdateStep step, std::string_view) {
  if (step == UpdateStep::temp_written) ::chmod(g_ini.c_str(), 0444);
}

TEST_F(UpdateStepsTest, ReplaceRefusedGivesNilAndRemovesTheTemporaryFile) {
  const std::string before = "[S]\r\nk=1\r\n";
  g_ini = d_drive.write("T.INI", before);
  ini::set_update_hook(make_read_only);
  EXPECT_EQ(call(kar_setini, strs({"S", "k", "2", "D:\\T.INI"})), "nil");
  EXPECT_EQ(d_drive.read("T.INI"), before);
  EXPECT_EQ(entries_of(d_drive.path()), names({"T.INI"}));
  EXPECT_EQ(machine->current_drive(), 3);
}

void exit_at_step(UpdateStep step, std::string_view) {
  if (step == g_step) ::_exit(42);
}

TEST_F(UpdateStepsTest, KilledAfterEachStepLeavesOldOrNewContent) {
  const std::string before = "[S]\r\nk=old\r\nother=1\r\n";
  const std::string after = "[S]\r\nk=new\r\nother=1\r\n";
  struct Case {
    UpdateStep step;
    std::optional<std::string> before;  // nullopt: the file does not exist yet
    std::optional<std::string> expected;
  } cases[] = {
      {UpdateStep::temp_written, before, before},
      {UpdateStep::flushed, before, before},
      {UpdateStep::replaced, before, after},
      {UpdateStep::temp_written, std::nullopt, std::nullopt},
      {UpdateStep::flushed, std::nullopt, std::nullopt},
      {UpdateStep::replaced, std::nullopt, "[S]\r\nk=new\r\n"},
  };
  int row = 0;
  for (const Case& c : cases) {
    testing_support::ScopedTempDir c_folder;
    if (c.before) c_folder.write("T.INI", *c.before);
    g_step = c.step;
    const pid_t pid = ini_tests::start_child(c_folder.path(), d_drive.path(), [] {
      ini::set_update_hook(exit_at_step);
      ini::update_ini_entry("S", "k", "new", "C:\\T.INI");
      return 0;
    });
    EXPECT_EQ(ini_tests::wait_child(pid), 42) << "row " << row;
    struct stat st {};
    const bool exists = ::stat((c_folder / "T.INI").c_str(), &st) == 0;
    EXPECT_EQ(exists, c.expected.has_value()) << "row " << row;
    if (c.expected) {
      EXPECT_EQ(c_folder.read("T.INI"), *c.expected) << "row " << row;
    }
    ++row;
  }
}

}  // namespace
