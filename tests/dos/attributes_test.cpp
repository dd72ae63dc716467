// DOS attributes over host entries: permissions, user.DOSATTRIB in its text and binary forms,
// defaults, read-only enforced whatever the process's privileges, a filesystem without xattrs.
#include "dos/attributes.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <string>

#include "dos/machine.h"
#include "support/dos_fixture.h"

namespace {

std::string stored_value(const std::string& path) {
  char buf[256];
  const ssize_t n = lgetxattr(path.c_str(), "user.DOSATTRIB", buf, sizeof buf);
  return n < 0 ? std::string("(none)") : std::string(buf, static_cast<size_t>(n));
}

// Samba's binary form: the text (maybe empty) and its NUL, padding to 2, version and level,
// padding to 4, valid flags and attribute, then the version's other fields.
std::string samba_blob(const std::string& text, uint16_t version, uint32_t attrib) {
  std::string b = text + '\0';
  if (b.size() % 2) b += '\0';
  auto put16 = [&](uint16_t v) { b += char(v & 0xFF), b += char(v >> 8); };
  auto put32 = [&](uint32_t v) { put16(uint16_t(v & 0xFFFF)), put16(uint16_t(v >> 16)); };
  put16(version);
  put16(version);
  while (b.size() % 4) b += '\0';
  put32(version == 5 ? 0x11 : 0x1);  // valid: attrib (and the create time for version 5)
  put32(attrib);
  for (int i = 0; i < (version == 3 ? 32 : 16); ++i) b += char(0x5A);  // times and sizes
  return b;
}

TEST(DosAttribValueTest, ParsesTheTextAndSambasBinaryForms) {
  struct Case {
    std::string value;
    int expect;  // -1: no value
    const char* what;
  } cases[] = {
      {std::string("0x22", 5), 0x22, "text with its NUL"},
      {"0x7", 0x07, "text without a NUL"},
      {"0X20", 0x20, "capital X"},
      {samba_blob("0x20", 3, 0x20), 0x20, "version 3"},
      {samba_blob("", 4, 0x26), 0x26, "version 4, empty text"},
      {samba_blob("", 5, 0x21), 0x21, "version 5, empty text"},
      {samba_blob("0x20", 5, 0x06), 0x06, "version 5 after a text: the binary wins"},
      {samba_blob("", 9, 0x06), -1, "an unknown version"},
      {std::string("\0\0", 2), -1, "empty"},
      {"junk", -1, "junk"},
  };
  for (const Case& c : cases) {
    const auto got = dos::parse_dos_attrib(c.value);
    EXPECT_EQ(got ? static_cast<int>(*got) : -1, c.expect) << c.what;
  }
  EXPECT_EQ(dos::format_dos_attrib(0x26), std::string("0x26", 5));
}

class AttributesTest : public testing_support::DosFixture {
 protected:
  unsigned attrib_of(const char* path) {
    unsigned a = 0xFF;
    EXPECT_EQ(machine->get_attributes(path, a), 0) << path;
    return a;
  }
};

TEST_F(AttributesTest, DefaultsWithoutAStoredValue) {
  c_drive.write("plain.txt", "");
  c_drive.write(".profile", "");
  c_drive.mkdir("folder");
  c_drive.mkdir(".cache");
  EXPECT_EQ(attrib_of("PLAIN.TXT"), 0x20u);
  EXPECT_EQ(attrib_of("PROFIL~1"), 0x22u);
  EXPECT_EQ(attrib_of("FOLDER"), 0x10u);
  EXPECT_EQ(attrib_of("CACHE~1"), 0x12u);
}

TEST_F(AttributesTest, StoredAsTextAndReadBack) {
  const std::string host = c_drive.write("a.txt", "");
  for (unsigned a : {0x00u, 0x02u, 0x04u, 0x20u, 0x27u, 0x26u, 0x01u}) {
    ASSERT_EQ(machine->set_attributes("A.TXT", a), 0) << a;
    EXPECT_EQ(attrib_of("A.TXT"), a) << a;
    struct stat st {};
    ASSERT_EQ(stat(host.c_str(), &st), 0);
    // Read-only is the permissions: every write bit gone, the owner's back when cleared.
    if (a & 1) {
      EXPECT_EQ(st.st_mode & 0222, 0u) << a;
    } else {
      EXPECT_NE(st.st_mode & S_IWUSR, 0u) << a;
    }
  }
  ASSERT_EQ(machine->set_attributes("A.TXT", 0x22), 0);
  EXPECT_EQ(stored_value(host), std::string("0x22", 5));
  EXPECT_EQ(machine->set_attributes("A.TXT", 0x08), 5);  // no volume label
  EXPECT_EQ(machine->set_attributes("A.TXT", 0x10), 5);  // a file is no folder
  EXPECT_EQ(machine->set_attributes("NONE.TXT", 0x20), 2);
}

TEST_F(AttributesTest, SambasBinaryFormIsRead) {
  const std::string host = c_drive.write("SAMBA.TXT", "");
  const std::string blob = samba_blob("", 5, 0x06);
  ASSERT_EQ(setxattr(host.c_str(), "user.DOSATTRIB", blob.data(), blob.size(), 0), 0);
  EXPECT_EQ(attrib_of("SAMBA.TXT"), 0x06u);
  dos::FindRecord rec;
  EXPECT_EQ(machine->find_first("SAMBA.TXT", 0, rec), 18);  // hidden and system
  ASSERT_EQ(machine->find_first("SAMBA.TXT", 0x06, rec), 0);
  EXPECT_EQ(rec.attrib, 0x06);
}

TEST_F(AttributesTest, FolderReadOnlyIsStored) {
  const std::string host = c_drive.mkdir("KEEP");
  ASSERT_EQ(machine->set_attributes("KEEP", 0x11), 0);
  EXPECT_EQ(attrib_of("KEEP"), 0x11u);
  struct stat st {};
  ASSERT_EQ(stat(host.c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IWUSR, 0u);  // the folder's permissions stay
  EXPECT_EQ(machine->remove_dir("KEEP"), -1);
  EXPECT_EQ(machine->last_error(), 5);
  ASSERT_EQ(machine->set_attributes("KEEP", 0x10), 0);
  EXPECT_EQ(machine->remove_dir("KEEP"), 0);
}

// The process runs as root in the test rig: the machine itself must refuse.
TEST_F(AttributesTest, ReadOnlyIsEnforcedWhateverThePrivileges) {
  const std::string host = c_drive.write("RO.TXT", "keep");
  ASSERT_EQ(machine->set_attributes("RO.TXT", 0x01), 0);
  EXPECT_EQ(machine->remove_file("RO.TXT"), -1);
  EXPECT_EQ(machine->last_error(), 5);
  EXPECT_EQ(machine->set_file_time("RO.TXT", std::nullopt), -1);
  EXPECT_EQ(machine->last_error(), 5);
  int handle = -1;
  EXPECT_EQ(machine->open("RO.TXT", 1, handle), 5);
  EXPECT_EQ(machine->create("RO.TXT", 0, handle), 5);
  EXPECT_EQ(c_drive.read("RO.TXT"), "keep");
  // Renaming a read-only file is allowed, as in DOS.
  EXPECT_EQ(machine->rename("RO.TXT", "RO2.TXT"), 0);
  EXPECT_EQ(attrib_of("RO2.TXT"), 0x01u);
}

// A non-root owner cannot change the extended attributes of a file it cannot write: the machine
// gives write permission back for the moment. Run in a child that becomes an ordinary user.
TEST_F(AttributesTest, AnOwnerWithoutWritePermissionStillStoresThem) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to hand the file to another user";
  constexpr uid_t kUser = 65534;
  const std::string host = c_drive.write("F.TXT", "x");
  ASSERT_EQ(chmod(c_drive.path().c_str(), 0755), 0);
  ASSERT_EQ(chown(host.c_str(), kUser, kUser), 0);
  ASSERT_EQ(chmod(host.c_str(), 0444), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (setgid(kUser) != 0 || setuid(kUser) != 0) _exit(10);
    // Without the machine's help the user could not store the value.
    if (setxattr(host.c_str(), "user.DOSATTRIB", "0x1", 4, 0) == 0 || errno != EACCES) _exit(11);
    dos::Config config;
    config.mounts = {{'C', c_drive.path()}};
    config.speaker = "off";
    std::string error;
    auto m = dos::Machine::create(config, error);
    if (!m) _exit(12);
    if (m->set_attributes("F.TXT", 0x23) != 0) _exit(13);
    unsigned a = 0;
    if (m->get_attributes("F.TXT", a) != 0 || a != 0x23) _exit(14);
    if (m->set_attributes("F.TXT", 0x02) != 0) _exit(15);  // read-only off: owner write back
    if (m->get_attributes("F.TXT", a) != 0 || a != 0x02) _exit(16);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the child failed at step " << WEXITSTATUS(status);
  struct stat st {};
  ASSERT_EQ(stat(host.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_EQ(stored_value(host), std::string("0x2", 4));
}

// A filesystem without extended attributes: ramfs, mounted in a mount namespace of this process
// alone so nothing is left on the host. Skipped where that cannot be done.
class NoXattrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (unshare(CLONE_NEWNS) != 0) GTEST_SKIP() << "no mount namespace: " << strerror(errno);
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      GTEST_SKIP() << "mounts cannot be made private: " << strerror(errno);
    if (mount("none", dir_.path().c_str(), "ramfs", 0, nullptr) != 0)
      GTEST_SKIP() << "no ramfs: " << strerror(errno);
    mounted_ = true;
    dos::Config config;
    config.mounts = {{'C', dir_.path()}};
    config.speaker = "off";
    std::string error;
    machine_ = dos::Machine::create(config, error);
    ASSERT_TRUE(machine_) << error;
  }
  void TearDown() override {
    machine_.reset();
    if (mounted_) umount2(dir_.path().c_str(), MNT_DETACH);
  }
  testing_support::ScopedTempDir dir_;
  bool mounted_ = false;
  std::unique_ptr<dos::Machine> machine_;
};

TEST_F(NoXattrTest, HiddenSystemArchiveFailReadOnlyWorks) {
  dir_.write("F.TXT", "x");
  const std::string probe = dir_ / "F.TXT";
  ASSERT_NE(setxattr(probe.c_str(), "user.X", "1", 1, 0), 0);
  ASSERT_EQ(errno, ENOTSUP);
  EXPECT_EQ(machine_->set_attributes("F.TXT", 0x22), 5);
  EXPECT_EQ(machine_->set_attributes("F.TXT", 0x04), 5);
  EXPECT_EQ(machine_->set_attributes("F.TXT", 0x21), 0);  // archive is what the default gives
  unsigned a = 0;
  ASSERT_EQ(machine_->get_attributes("F.TXT", a), 0);
  EXPECT_EQ(a, 0x21u);
  EXPECT_EQ(machine_->set_attributes("F.TXT", 0x20), 0);
  ASSERT_EQ(machine_->get_attributes("F.TXT", a), 0);
  EXPECT_EQ(a, 0x20u);
  dos::FindRecord rec;
  ASSERT_EQ(machine_->find_first("*.*", 0, rec), 0);
  EXPECT_EQ(rec.attrib, 0x20);
}

}  // namespace
