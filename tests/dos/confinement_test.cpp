// Confinement: hostile paths and links never lead a service outside its mount, and no service
// blocks on a FIFO, a socket or a device.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "dos/machine.h"
#include "support/temp_dir.h"

namespace {

using testing_support::ScopedTempDir;

// The state of a host file outside the mount, to show that nothing changed it.
struct Snapshot {
  std::string content;
  mode_t mode = 0;
  // Compared to the nanosecond, so rewriting the file with the same content still shows.
  timespec mtime{};
  std::string xattr;
  // Written out by field because timespec has no equality operator of its own.
  bool operator==(const Snapshot& o) const {
    return content == o.content && mode == o.mode && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec && xattr == o.xattr;
  }
};

Snapshot snapshot(const ScopedTempDir& dir, const std::string& rel) {
  Snapshot s;
  s.content = dir.read(rel);
  struct stat st {};
  // lstat does not follow links, and st_mode includes the file type, so a file replaced by a link
  // would also differ.
  if (lstat((dir / rel).c_str(), &st) == 0) s.mode = st.st_mode, s.mtime = st.st_mtim;
  char buf[64];
  const ssize_t n = lgetxattr((dir / rel).c_str(), "user.DOSATTRIB", buf, sizeof buf);
  // A missing attribute is recorded as an empty string, so one that appears later with a value
  // makes the snapshots differ.
  s.xattr = n < 0 ? "" : std::string(buf, static_cast<size_t>(n));
  return s;
}

class ConfinementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SIGALRM is left at its default action, which kills the process; TearDown cancels the alarm
    // so that it cannot strike a later test.
    alarm(20);  // a service that blocks ends the run instead of hanging it
    // The mount and the outside folder are siblings under one base, so a single ".." too many from
    // the mount's root really would reach the secret files.
    mount_dir = base.mkdir("mount");
    base.write("outside/secret.txt", "secret");
    base.write("outside/SECRET2.TXT", "secret2");
    base.mkdir("outside/OUTSUB");
    dos::Config config;
    config.mounts = {{'C', mount_dir}};
    config.speaker = "off";
    std::string error;
    machine = dos::Machine::create(config, error);
    ASSERT_TRUE(machine) << error;
  }
  void TearDown() override { alarm(0); }
  // The target is stored as given and need not exist; a relative one is resolved from the mount
  // folder, where the link lies.
  void link(const std::string& target, const std::string& name) {
    ASSERT_EQ(symlink(target.c_str(), (base / ("mount/" + name)).c_str()), 0) << name;
  }
  std::vector<std::string> list(const std::string& pattern) {
    std::vector<std::string> out;
    dos::FindRecord rec;
    // With all attribute bits set in the search, hidden, system and folder entries are not
    // filtered out, so an empty list means that nothing is visible.
    for (int st = machine->find_first(pattern, 0xFFFF, rec); st == 0; st = machine->find_next(rec))
      out.push_back(rec.name);
    return out;
  }
  // Compares with the snapshot in before, which the test must take ahead of its first action; a
  // default one has empty content and would never match.
  bool outside_untouched() {
    return snapshot(base, "outside/secret.txt") == before &&
           base.read("outside/SECRET2.TXT") == "secret2";
  }

  ScopedTempDir base;
  std::string mount_dir;
  // Declared after base, so it is destroyed first, while the folder it serves still exists.
  std::unique_ptr<dos::Machine> machine;
  Snapshot before;
};

TEST_F(ConfinementTest, HostilePathsAreRefused) {
  base.write("mount/SUB/IN.TXT", "in");
  const std::string long_path = [] {
    std::string p = "C:";
    while (p.size() < 300) p += "\\SUB";
    return p + "\\IN.TXT";
  }();
  std::string climb = "SUB";
  // The first ".." only undoes SUB; the other 39 try to go above the root of the drive.
  for (int i = 0; i < 40; ++i) climb += "\\..";
  struct Case {
    std::string path;
    // DOS error codes: 3 is path not found, 2 is file not found. A control byte in the last part
    // gives 2, but one in a folder's name gives 3. The final row is the control: its plain path to
    // the same file succeeds, so the refusals above are not due to a missing file.
    int find_status;
  } cases[] = {
      {"..\\*.*", 3},
      {"C:\\..\\OUTSIDE\\*.*", 3},
      {"\\SUB\\..\\..\\OUTSIDE\\SECRET.TXT", 3},
      {climb + "\\OUTSIDE\\*.*", 3},
      {long_path, 3},
      {"C:\\SUB\\IN\x01.TXT", 2},
      {"C:\\SU\x1f\\IN.TXT", 3},
      {"C:\\SUB\\\\IN.TXT", 3},
      {"C:\\SUB\\IN.TXT", 0},
  };
  dos::FindRecord rec;
  for (const Case& c : cases) {
    EXPECT_EQ(machine->find_first(c.path, 0xFFFF, rec), c.find_status) << "path=" << c.path;
    // The valid row is left out, as remove_file would really delete its file.
    if (c.find_status != 0) {
      EXPECT_EQ(machine->remove_file(c.path), -1) << "path=" << c.path;
      unsigned a = 0;
      EXPECT_NE(machine->get_attributes(c.path, a), 0) << "path=" << c.path;
    }
  }
}

TEST_F(ConfinementTest, LinksResolveInsideTheMount) {
  before = snapshot(base, "outside/secret.txt");
  link(base / "outside", "ABSDIR");  // an absolute link to a folder outside
  link("../outside", "RELDIR");      // a relative one that climbs out
  // Even if the climb were stopped at the mount's root, the mount has no folder called outside, so
  // the link leads nowhere.
  link("../../../../../../outside/secret.txt", "CLIMB.TXT");
  link("/etc", "ETC");
  base.write("mount/INSIDE.TXT", "inside");
  link("INSIDE.TXT", "TOIN.TXT");  // inside: followed
  // Only what the mount holds is listed; links that lead nowhere inside do not exist.
  EXPECT_EQ(list("*.*"), (std::vector<std::string>{"INSIDE.TXT", "TOIN.TXT"}));
  for (const char* p : {"ABSDIR\\*.*", "RELDIR\\*.*", "ETC\\*.*", "RELDIR\\OUTSUB\\*.*"})
    EXPECT_TRUE(list(p).empty()) << p;
  int handle = -1;
  for (const char* p : {"CLIMB.TXT", "ABSDIR\\SECRET.TXT", "RELDIR\\SECRET2.TXT", "ETC\\PASSWD"}) {
    EXPECT_NE(machine->open(p, 0, handle), 0) << p;
    EXPECT_EQ(machine->fopen(p, "r"), nullptr) << p;
  }
  // The counterpart to the refusals: a link whose target lies in the mount opens and reads like
  // the file itself.
  ASSERT_EQ(machine->open("TOIN.TXT", 0, handle), 0);
  char buf[16] = {};
  unsigned done = 0;
  ASSERT_EQ(machine->read(handle, buf, sizeof buf, done), 0);
  EXPECT_EQ(std::string(buf, done), "inside");
  machine->close(handle);
  EXPECT_TRUE(outside_untouched());
}

TEST_F(ConfinementTest, AFolderSwappedForALinkDuringAWalk) {
  base.write("mount/A/FILE.TXT", "a");
  dos::FindRecord outer, inner;
  // find writes its matches into the record designated last, so each level of the walk designates
  // its own.
  machine->designate(&outer);
  // The second argument is 0 for the first match and 1 for the next; 0x10 lets folders match.
  ASSERT_TRUE(machine->find("\\*.", 0, 0x10));
  ASSERT_STREQ(outer.name, "A");
  // Between the levels of the walk, A becomes a link to the folder outside.
  ASSERT_EQ(rename((base / "mount/A").c_str(), (base / "mount/GONE").c_str()), 0);
  link(base / "outside", "A");
  // A separate record keeps the outer level's match intact while the inner level searches.
  machine->designate(&inner);
  std::vector<std::string> seen;
  for (bool ok = machine->find("\\A\\*.*", 0, 0x16); ok; ok = machine->find("", 1, 0x16))
    seen.push_back(inner.name);
  // The message is evaluated only when the check fails, so front() is not called on an empty
  // vector.
  EXPECT_TRUE(seen.empty()) << seen.front();
  EXPECT_NE(machine->remove_file("\\A\\SECRET.TXT"), 0);
  EXPECT_EQ(base.read("outside/secret.txt"), "secret");
}

TEST_F(ConfinementTest, EveryServiceThatChangesAFileLeavesALinkTargetOutsideAlone) {
  before = snapshot(base, "outside/secret.txt");
  // Both forms name the same file, once from the host's root and once relative to the mount.
  const std::vector<std::pair<std::string, std::string>> links = {
      {"ABS.TXT", base / "outside/secret.txt"}, {"REL.TXT", "../outside/secret.txt"}};
  // Each service is wrapped to take just the path of the link, so one loop can try them all. Those
  // that open a file also write to it, so that an escape shows in the target's content.
  const std::vector<std::pair<std::string, std::function<bool(const std::string&)>>> services = {
      {"remove_file", [&](const std::string& p) { return machine->remove_file(p) == 0; }},
      {"rename from", [&](const std::string& p) { return machine->rename(p, "MOVED.TXT") == 0; }},
      {"rename onto", [&](const std::string& p) { return machine->rename("NEW.TXT", p) == 0; }},
      {"set_attributes",
       [&](const std::string& p) { return machine->set_attributes(p, 0x27) == 0; }},
      {"set_file_time",
       [&](const std::string& p) { return machine->set_file_time(p, std::nullopt) == 0; }},
      {"make_dir", [&](const std::string& p) { return machine->make_dir(p) == 0; }},
      {"remove_dir", [&](const std::string& p) { return machine->remove_dir(p) == 0; }},
      {"open write",
       [&](const std::string& p) {
         int h = -1;
         if (machine->open(p, 2, h) != 0) return false;
         unsigned done = 0;
         machine->write(h, "pwned", 5, done);
         machine->close(h);
         return true;
       }},
      {"create",
       [&](const std::string& p) {
         int h = -1;
         if (machine->create(p, 0, h) != 0) return false;
         machine->close(h);
         return true;
       }},
      {"fopen w",
       [&](const std::string& p) {
         dos::TextFile* f = machine->fopen(p, "w");
         if (!f) return false;
         machine->fputs(f, "pwned");
         machine->fclose(f);
         return true;
       }},
  };
  for (const auto& [name, service] : services) {
    for (const auto& [l, target] : links) {
      // Each service meets the link afresh.
      unlink((base / ("mount/" + l)).c_str());
      link(target, l);
      // Written anew each time because "rename onto" uses it as its source and may move it away.
      base.write("mount/NEW.TXT", "new");
      // The result is ignored on purpose: a service may refuse or may act on the link itself, and
      // only the state of the target outside decides.
      service(l);
      // The snapshot also covers mode, time and attribute, which set_attributes and set_file_time
      // could change without touching the content.
      EXPECT_TRUE(outside_untouched()) << name << " on " << l;
      EXPECT_EQ(base.read("outside/secret.txt"), "secret") << name << " on " << l;
    }
  }
}

TEST_F(ConfinementTest, FifosSocketsAndDevicesDoNotExistAndNothingBlocks) {
  // Opening a FIFO that has no partner normally blocks, so a service that opened it carelessly
  // would run into the alarm.
  ASSERT_EQ(mkfifo((base / "mount/PIPE").c_str(), 0666), 0);
  ASSERT_EQ(mkfifo((base / "outside/pipe").c_str(), 0666), 0);
  link(base / "outside/pipe", "OUTPIPE");
  link("/dev/zero", "ZERO");
  // The target is inside the mount, so confinement alone does not rule it out; the type of the
  // file behind the link must count too.
  link("PIPE", "TOPIPE");
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sock_path = base / "mount/SOCK";
  // sun_path is a short fixed array. Strictly less leaves room for the terminating zero, which the
  // zeroed structure supplies.
  ASSERT_LT(sock_path.size(), sizeof addr.sun_path);
  std::copy(sock_path.begin(), sock_path.end(), addr.sun_path);
  // Binding creates the socket's entry in the mount folder.
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  EXPECT_TRUE(list("*.*").empty());
  for (const char* p : {"PIPE", "TOPIPE", "SOCK", "OUTPIPE", "ZERO"}) {
    int h = -1;
    for (int mode : {0, 1, 2}) EXPECT_NE(machine->open(p, mode, h), 0) << p << " mode " << mode;
    EXPECT_NE(machine->create(p, 0, h), 0) << p;
    EXPECT_EQ(machine->fopen(p, "r"), nullptr) << p;
    EXPECT_EQ(machine->fopen(p, "w"), nullptr) << p;
    unsigned a = 0;
    EXPECT_NE(machine->get_attributes(p, a), 0) << p;
    EXPECT_NE(machine->set_attributes(p, 0x20), 0) << p;
    EXPECT_NE(machine->set_file_time(p, std::nullopt), 0) << p;
    EXPECT_NE(machine->remove_file(p), 0) << p;
    EXPECT_NE(machine->rename(p, "OTHER"), 0) << p;
    // The name is hidden from listings but still taken on the host, so a folder cannot be made
    // there either.
    EXPECT_NE(machine->make_dir(p), 0) << p;
    EXPECT_NE(machine->change_dir(p), 0) << p;
  }
  struct stat st {};
  // The entries must still be there with their type unchanged: no refused service removed, renamed
  // or replaced them.
  EXPECT_EQ(lstat((base / "mount/PIPE").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(lstat((base / "mount/SOCK").c_str(), &st), 0);
  close(sock);
}

TEST_F(ConfinementTest, HostNamesWithControlBytesShowAsAliases) {
  base.write("mount/bad\x01name.txt", "x");
  base.write("mount/tab\there", "y");
  // The control byte becomes an underscore and the name is cut to six characters plus a number:
  // BAD_NAME gives BAD_NA~1. Both names would fit in eight characters, yet they get an alias
  // because they were altered.
  EXPECT_EQ(list("*.*"), (std::vector<std::string>{"BAD_NA~1.TXT", "TAB_HE~1"}));
  int h = -1;
  // The alias is more than a display name: it leads back to the host file.
  ASSERT_EQ(machine->open("BAD_NA~1.TXT", 0, h), 0);
  machine->close(h);
}

}  // namespace
