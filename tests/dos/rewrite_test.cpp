// Safe rewriting: flush to disk, replacing a file in one rename, and advisory locks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "dos/machine.h"
#include "support/dos_fixture.h"

namespace {

using testing_support::DosFixture;

// Tests replacing, flushing and locking by calling the machine with DOS paths and then examining
// the host files with system calls, so the outcome is judged apart from the machine's own view.
// The helpers read the DOS attribute, probe for a lock and list a folder. Checks on extended
// attributes run only where the file system accepts them.
class RewriteTest : public DosFixture {
 protected:
  /// The user.DOSATTRIB value of host file `host`, or "(none)".
  static std::string dos_attrib(const std::string& host) {
    char buf[256];
    const ssize_t n = getxattr(host.c_str(), "user.DOSATTRIB", buf, sizeof buf);
    // getxattr adds no terminator, so the length it returns sets the string's size. A missing
    // attribute and any other failure both read as "(none)".
    return n < 0 ? "(none)" : std::string(buf, static_cast<size_t>(n));
  }

  static bool xattrs_supported(const std::string& host) {
    // Sets an attribute and removes it again, so a successful probe leaves nothing behind on the
    // file.
    return setxattr(host.c_str(), "user.karven-probe", "1", 1, 0) == 0 &&
           removexattr(host.c_str(), "user.karven-probe") == 0;
  }

  /// Whether someone holds an exclusive lock on host file `host` (tried from a new descriptor).
  static bool locked_elsewhere(const std::string& host) {
    // A flock lock belongs to the open file description, so a fresh open conflicts with a lock
    // held by this same process.
    const int fd = open(host.c_str(), O_RDONLY);
    if (fd < 0) return false;
    // LOCK_NB makes a held lock show as EWOULDBLOCK instead of waiting. If the lock is granted
    // here, the close below gives it up.
    const bool busy = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return busy;
  }

  // The iterator promises no order, so comparing the whole string suits a folder with a single
  // entry. Each name is followed by a space.
  static std::string entries(const std::string& folder) {
    std::string out;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
      out += e.path().filename().string() + " ";
    }
    return out;
  }
};

TEST_F(RewriteTest, ReplaceKeepsHostNameModeAndDosAttributes) {
  const std::string target = c_drive.write("Settings.Ini", "old");
  c_drive.write("5", "new");
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  const bool xattrs = xattrs_supported(target);
  if (xattrs) {
    // Five bytes are the four characters and the terminating zero, and the check at the end
    // expects that zero to survive as well.
    ASSERT_EQ(setxattr(target.c_str(), "user.DOSATTRIB", "0x22", 5, 0), 0);  // hidden, archive
  }
  ASSERT_EQ(machine->replace_file("C:\\5", "C:\\SETTINGS.INI"), 0);
  // One entry shows two things: the source name is gone, and the target kept its host spelling
  // instead of becoming SETTINGS.INI.
  EXPECT_EQ(entries(c_drive.path()), "Settings.Ini ");
  EXPECT_EQ(c_drive.read("Settings.Ini"), "new");
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (xattrs) {
    EXPECT_EQ(dos_attrib(target), std::string("0x22", 5));
  }
}

TEST_F(RewriteTest, ReplaceDropsDosAttributesTheTargetHasNot) {
  const std::string source = c_drive.write("SRC.TMP", "new");
  c_drive.write("PLAIN.INI", "old");
  if (!xattrs_supported(source)) GTEST_SKIP() << "no extended attributes here";
  // Only the source carries the attribute, so after the replacement the content comes from the
  // source but its attribute must not.
  ASSERT_EQ(setxattr(source.c_str(), "user.DOSATTRIB", "0x4", 4, 0), 0);
  ASSERT_EQ(machine->replace_file("C:\\SRC.TMP", "C:\\PLAIN.INI"), 0);
  EXPECT_EQ(dos_attrib(c_drive / "PLAIN.INI"), "(none)");
}

TEST_F(RewriteTest, ReplaceFailsWithoutTouchingTheTarget) {
  const std::string ro = c_drive.write("RO.INI", "old");
  ASSERT_EQ(chmod(ro.c_str(), 0444), 0);
  c_drive.write("NEW.TMP", "new");
  c_drive.write("TARGET.INI", "old");
  c_drive.mkdir("FOLDER");
  d_drive.write("OTHER.INI", "old");
  struct Case {
    const char* source;
    const char* target;
    int status;
  } const cases[] = {
      {"C:\\NEW.TMP", "C:\\RO.INI", 5},      {"C:\\NEW.TMP", "C:\\FOLDER", 5},
      {"C:\\NEW.TMP", "D:\\OTHER.INI", 17},  {"C:\\MISSING.TMP", "C:\\TARGET.INI", 2},
      {"C:\\NEW.TMP", "C:\\MISSING.INI", 2}, {"C:\\NEW.TMP", "C:\\NODIR\\A.INI", 3},
      {"C:\\FOLDER", "C:\\TARGET.INI", 5},
  };
  // The statuses are DOS error codes: 2 file not found, 3 path not found, 5 access denied, 17 not
  // the same device. Rows share NEW.TMP, so a failed call must leave the source in place for the
  // next one.
  for (const Case& c : cases) {
    EXPECT_EQ(machine->replace_file(c.source, c.target), c.status)
        << c.source << " -> " << c.target;
  }
  EXPECT_EQ(c_drive.read("RO.INI"), "old");
  EXPECT_EQ(c_drive.read("TARGET.INI"), "old");
  EXPECT_EQ(d_drive.read("OTHER.INI"), "old");
  EXPECT_EQ(c_drive.read("NEW.TMP"), "new");
}

TEST_F(RewriteTest, ReplaceThroughALinkReplacesTheFileItNames) {
  c_drive.mkdir("real");
  c_drive.write("real/CONF.INI", "old");
  ASSERT_EQ(symlink("real/CONF.INI", (c_drive / "LINK.INI").c_str()), 0);
  c_drive.write("7", "new");
  ASSERT_EQ(machine->replace_file("C:\\7", "C:\\LINK.INI"), 0);
  struct stat st {};
  // lstat examines the link itself; stat would follow it and could not tell whether the link had
  // been replaced by a file.
  ASSERT_EQ(lstat((c_drive / "LINK.INI").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(c_drive.read("real/CONF.INI"), "new");
}

TEST_F(RewriteTest, FlushToDiskWritesThroughTheBuffer) {
  dos::TextFile* f = machine->fopen("C:\\F.INI", "w");
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(machine->fputs(f, "a\n"));
  EXPECT_EQ(c_drive.read("F.INI"), "");  // still in the stream's buffer
  EXPECT_TRUE(machine->flush_to_disk(f));
  // Read while the stream is still open, so the bytes arrived through the flush and not through
  // fclose.
  EXPECT_EQ(c_drive.read("F.INI"), "a\r\n");
  EXPECT_EQ(machine->fclose(f), 0);
  EXPECT_FALSE(machine->flush_to_disk(nullptr));
}

TEST_F(RewriteTest, LockIsExclusiveAndReleased) {
  const std::string host = c_drive.write("Shared.Ini", "x");
  dos::FileLock lock;
  EXPECT_EQ(machine->lock_file("C:\\MISSING.INI", lock), 2);
  EXPECT_EQ(machine->lock_file("C:\\NODIR\\A.INI", lock), 3);
  // A failed call leaves the lock object empty, so it can be used for the next attempt.
  EXPECT_FALSE(lock.held());
  ASSERT_EQ(machine->lock_file("C:\\SHARED.INI", lock), 0);
  EXPECT_TRUE(lock.held());
  EXPECT_TRUE(locked_elsewhere(host));
  // Moving hands the lock over without releasing it: the old object holds nothing, and the file
  // stays locked until the new one is reset.
  dos::FileLock moved = std::move(lock);
  EXPECT_FALSE(lock.held());
  EXPECT_TRUE(moved.held());
  EXPECT_TRUE(locked_elsewhere(host));
  moved.reset();
  EXPECT_FALSE(moved.held());
  EXPECT_FALSE(locked_elsewhere(host));
}

TEST_F(RewriteTest, LockFollowsAFileReplacedWhileWaiting) {
  const std::string host = c_drive.write("CONF.INI", "old");
  // Another writer holds the lock, replaces the file, then lets go of the old one.
  const int held = open(host.c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  std::thread writer([&] {
    // The pause gives lock_file time to start waiting on the old file before the name changes.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    c_drive.write("CONF.NEW", "new");
    std::rename((c_drive / "CONF.NEW").c_str(), host.c_str());
    // Closing comes after the rename, so the waiter is granted a lock on a file that the name no
    // longer gives and must lock the new one.
    close(held);
  });
  dos::FileLock lock;
  const int status = machine->lock_file("C:\\CONF.INI", lock);
  // Join before any assertion that can leave the test: destroying a thread that is still joinable
  // ends the process.
  writer.join();
  ASSERT_EQ(status, 0);
  EXPECT_TRUE(locked_elsewhere(host));  // the lock is on the file the name now gives
  EXPECT_EQ(c_drive.read("CONF.INI"), "new");
}

}  // namespace
