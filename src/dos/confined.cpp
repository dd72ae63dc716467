// The confined host access every service acts through.
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "dos/dos_path.h"
#include "dos/location.h"

namespace dos {

namespace {
// openat2 gives EAGAIN when a rename elsewhere raced the lookup; it is retried a few times.
constexpr int kOpenRetries = 32;
}  // namespace

int open_beneath(int root_fd, std::string_view rel, int flags, mode_t mode) {
  // c_str() would end at an embedded NUL, and a shorter path than the one asked for would be
  // opened.
  if (rel.find('\0') != std::string_view::npos) return -EINVAL;
  const std::string path = rel.empty() ? std::string(".") : std::string(rel);
  open_how how{};
  how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
  how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
  // Absolute links and ".." resolve as if root_fd were "/", so a lookup can't climb out of the
  // drive's folder.
  how.resolve = RESOLVE_IN_ROOT | RESOLVE_NO_MAGICLINKS;
  for (int attempt = 0; attempt < kOpenRetries; ++attempt) {
    const long fd = syscall(SYS_openat2, root_fd, path.c_str(), &how, sizeof how);
    if (fd >= 0) return static_cast<int>(fd);
    // Failure comes back as a negative errno in place of the descriptor; callers negate it to get
    // the DOS error.
    if (errno != EAGAIN) return -errno;
  }
  return -EAGAIN;
}

int open_parent(const Location& loc) {
  return open_beneath(loc.root_fd, loc.parent_rel, O_PATH | O_DIRECTORY);
}

// An empty `rel` is the root itself, so no slash is put before the name.
std::string join_rel(const std::string& rel, const std::string& name) {
  return rel.empty() ? name : rel + "/" + name;
}

std::string Location::rel() const {
  if (host_name.empty()) return ".";
  return join_rel(parent_rel, host_name);
}

// A root gives "C:\"; dirs {"A", "B"} with last "F.TXT" give "C:\A\B\F.TXT".
std::string DosPath::text() const {
  std::string out{drive, ':', '\\'};
  for (size_t i = 0; i < dirs.size(); ++i) {
    if (i) out += '\\';
    out += dirs[i];
  }
  if (!last.empty()) {
    if (!dirs.empty()) out += '\\';
    out += last;
  }
  return out;
}

}  // namespace dos
