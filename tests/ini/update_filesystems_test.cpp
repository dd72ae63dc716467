// Updates where the host filesystems get in the way: an INI file in a folder of another host
// filesystem than its drive's root (no rename can reach it), and a drive that fills up. Each runs
// in a child with a mount namespace of its own, so the mounts it makes vanish with it.
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "ini/ini_update.h"
#include "ini_calls.h"
#include "child_process.h"
#include "support/dos_fixture.h"

namespace {

constexpr int kSkip = 77;

class UpdateFilesystemsTest : public testing_support::DosFixture {};

/// A mount namespace of this process's own, private mounts; false where that is not allowed.
bool own_mount_namespace() {
  if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
  return ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

bool mount_tmpfs(const std::string& folder, const char* options) {
  return ::mount("none", folder.c_str(), "tmpfs", 0, options) == 0;
}

std::string read_host(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_host(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

using Work = int (*)(const std::string& c, const std::string& d);

/// Runs `work` in a child with its own mount namespace, after `mount` and before the machine is
/// built over the folders; its status (kSkip: no namespace or mount).
int in_namespace(const std::string& c, const std::string& d, Work mount, Work work) {
  const pid_t pid = ini_tests::start_child(
      c, d, [&] { return work(c, d); },
      [&] { return own_mount_namespace() ? mount(c, d) : kSkip; });
  return ini_tests::wait_child(pid);
}

int mount_sub(const std::string& c, const std::string&) {
  return mount_tmpfs(c + "/SUB", "size=1m") ? 0 : kSkip;
}

int other_filesystem(const std::string& c, const std::string&) {
  const std::string before = "[S]\r\nk=1\r\n";
  write_host(c + "/SUB/T.INI", before);
  if (ini::update_ini_entry("S", "k", "2", "C:\\SUB\\T.INI") != 0) return 1;
  if (read_host(c + "/SUB/T.INI") != before) return 2;
  if (ini_tests::entries_of(c) != ini_tests::names({"SUB"})) return 3;
  // A new file cannot be renamed there either: it is created in place, exclusively.
  if (ini::update_ini_entry("S", "k", "v", "C:\\SUB\\NEW.INI") != 1) return 4;
  if (read_host(c + "/SUB/NEW.INI") != "[S]\r\nk=v\r\n") return 5;
  if (ini_tests::entries_of(c) != ini_tests::names({"SUB"})) return 6;
  return 0;
}

TEST_F(UpdateFilesystemsTest, IniFileOnAnotherHostFilesystemIsNotReplaced) {
  c_drive.mkdir("SUB");
  const int status = in_namespace(c_drive.path(), d_drive.path(), mount_sub, other_filesystem);
  if (status == kSkip) GTEST_SKIP() << "no mount namespace here";
  EXPECT_EQ(status, 0) << "the check that failed (see other_filesystem)";
}

/// C: a drive whose root takes no file (read-only), with a writable folder SUB of its own.
int mount_read_only_root(const std::string& c, const std::string&) {
  if (!mount_tmpfs(c, "size=1m")) return kSkip;
  if (::mkdir((c + "/SUB").c_str(), 0755) != 0) return kSkip;
  if (::mount("none", c.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) return kSkip;
  return mount_tmpfs(c + "/SUB", "size=1m") ? 0 : kSkip;
}

int read_only_root(const std::string& c, const std::string&) {
  // A missing file needs no temporary file: it is created in its folder.
  if (ini::update_ini_entry("S", "k", "v", "C:\\SUB\\NEW.INI") != 1) return 1;
  if (read_host(c + "/SUB/NEW.INI") != "[S]\r\nk=v\r\n") return 2;
  if (ini_tests::entries_of(c + "/SUB") != ini_tests::names({"NEW.INI"})) return 3;
  // An existing file cannot be rewritten without one: nil, the file as it was.
  if (ini::update_ini_entry("S", "k", "w", "C:\\SUB\\NEW.INI") != 0) return 4;
  if (read_host(c + "/SUB/NEW.INI") != "[S]\r\nk=v\r\n") return 5;
  if (ini_tests::entries_of(c) != ini_tests::names({"SUB"})) return 6;
  return 0;
}

TEST_F(UpdateFilesystemsTest, MissingFileIsCreatedWhereTheRootTakesNoTemporaryFile) {
  const int status =
      in_namespace(c_drive.path(), d_drive.path(), mount_read_only_root, read_only_root);
  if (status == kSkip) GTEST_SKIP() << "no mount namespace here";
  EXPECT_EQ(status, 0) << "the check that failed (see read_only_root)";
}

int mount_small_d(const std::string&, const std::string& d) {
  return mount_tmpfs(d, "size=256k") ? 0 : kSkip;
}

int full_drive(const std::string&, const std::string& d) {
  std::string before = "[S]\r\nk=1\r\n";
  while (before.size() < 160 * 1024) before += "filler=" + std::string(60, 'f') + "\r\n";
  write_host(d + "/T.INI", before);
  if (read_host(d + "/T.INI") != before) return kSkip;
  if (ini::update_ini_entry("S", "k", "2", "D:\\T.INI") != 0) return 1;
  if (read_host(d + "/T.INI") != before) return 2;
  if (ini_tests::entries_of(d) != ini_tests::names({"T.INI"})) return 3;
  if (dos::machine().current_drive() != 3) return 4;
  return 0;
}

TEST_F(UpdateFilesystemsTest, FullDriveGivesNilAndLeavesNoTemporaryFile) {
  const int status = in_namespace(c_drive.path(), d_drive.path(), mount_small_d, full_drive);
  if (status == kSkip) GTEST_SKIP() << "no mount namespace here";
  EXPECT_EQ(status, 0) << "the check that failed (see full_drive)";
}

}  // namespace
