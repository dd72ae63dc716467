// Safe rewriting: flushing a stream through to the disk, replacing a file by another in one
// rename, and advisory locks that follow a file that another process replaced meanwhile.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "dos/file_access.h"
#include "dos/text_file.h"

namespace dos {

namespace {

constexpr int kLockTries = 16;
constexpr const char* kDosAttribXattr = "user.DOSATTRIB";

std::string proc_path(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

/// The parent folder of `loc` (O_PATH), and the host name of `loc` in it.
struct Entry {
  UniqueFd parent;
  std::string name;
};

int open_folder_entry(int root_fd, const std::string& parent_rel, const std::string& name,
                      Entry& out) {
  const int fd = open_beneath(root_fd, parent_rel.empty() ? "." : parent_rel,
                              O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return dos_error_from_errno(-fd, kPathNotFound);
  out.parent.reset(fd);
  out.name = name;
  return 0;
}

/// Where `loc`'s file really lies: a symbolic link as the last component is followed (within
/// the mount, as open_beneath followed it to `file_fd`), so a rename replaces the file it names.
int real_entry(const Location& loc, int file_fd, Entry& out) {
  if (const int status = open_folder_entry(loc.root_fd, loc.parent_rel, loc.host_name, out)) {
    return status;
  }
  struct stat st {};
  if (::fstatat(out.parent.get(), out.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return dos_error_from_errno(errno);
  }
  if (!S_ISLNK(st.st_mode)) return 0;
  char root[4096];
  char file[4096];
  const ssize_t nr = ::readlink(proc_path(loc.root_fd).c_str(), root, sizeof root - 1);
  const ssize_t nf = ::readlink(proc_path(file_fd).c_str(), file, sizeof file - 1);
  if (nr <= 0 || nf <= nr) return kAccessDenied;
  const std::string root_path(root, static_cast<size_t>(nr));
  std::string rel(file, static_cast<size_t>(nf));
  if (rel.compare(0, root_path.size(), root_path) != 0) return kAccessDenied;
  rel.erase(0, root_path.size());
  while (!rel.empty() && rel.front() == '/') rel.erase(0, 1);
  const size_t slash = rel.rfind('/');
  const std::string parent = slash == std::string::npos ? "" : rel.substr(0, slash);
  return open_folder_entry(loc.root_fd, parent, rel.substr(slash + 1), out);
}

/// Gives the file `src_fd` the owner (where the process may), DOS attributes and mode of
/// `dst_fd`. Both are O_PATH descriptors; the calls act on the exact inodes through /proc.
int take_metadata(int src_fd, int dst_fd, const struct stat& dst) {
  const std::string src = proc_path(src_fd);
  const std::string from = proc_path(dst_fd);
  if (::chown(src.c_str(), dst.st_uid, dst.st_gid) != 0 && errno != EPERM) {
    return dos_error_from_errno(errno);
  }
  const ssize_t size = ::getxattr(from.c_str(), kDosAttribXattr, nullptr, 0);
  if (size >= 0) {
    std::vector<char> value(static_cast<size_t>(size) + 1);
    const ssize_t n = ::getxattr(from.c_str(), kDosAttribXattr, value.data(), value.size());
    if (n < 0 ||
        ::setxattr(src.c_str(), kDosAttribXattr, value.data(), static_cast<size_t>(n), 0) != 0) {
      return kAccessDenied;
    }
  } else if (errno == ENODATA) {
    if (::removexattr(src.c_str(), kDosAttribXattr) != 0 && errno != ENODATA && errno != ENOTSUP) {
      return kAccessDenied;
    }
  } else if (errno != ENOTSUP) {
    return dos_error_from_errno(errno);
  }
  if (::chmod(src.c_str(), dst.st_mode & 07777) != 0) return dos_error_from_errno(errno);
  return 0;
}

/// Opens the existing regular file of `loc` as O_PATH. Status.
int open_file_path(const Location& loc, int not_regular, UniqueFd& fd, struct stat& st) {
  if (!loc.exists) return kFileNotFound;
  if (loc.is_root() || loc.is_dir) return kAccessDenied;
  const int r = open_beneath(loc.root_fd, loc.rel(), O_PATH | O_CLOEXEC);
  if (r < 0) return dos_error_from_errno(-r);
  fd.reset(r);
  if (::fstat(fd.get(), &st) != 0) return dos_error_from_errno(errno);
  return S_ISREG(st.st_mode) ? 0 : not_regular;
}

void fsync_folder(int parent_fd) {
  const int fd = ::openat(parent_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool Machine::flush_to_disk(TextFile* f) {
  if (f == nullptr) return false;
  if (f->writing() && !f->flush()) return false;
  return ::fsync(f->fd()) == 0;
}

int Machine::replace_file(std::string_view source, std::string_view target) {
  Location src;
  Location dst;
  if (const int status = impl_->locate(source, src)) return status;
  if (const int status = impl_->locate(target, dst)) return status;
  if (src.drive != dst.drive) return kNotSameDevice;
  UniqueFd src_fd;
  UniqueFd dst_fd;
  struct stat src_st {};
  struct stat dst_st {};
  if (const int status = open_file_path(src, kFileNotFound, src_fd, src_st)) return status;
  if (const int status = open_file_path(dst, kAccessDenied, dst_fd, dst_st)) return status;
  // Read-only for DOS whatever the process's privileges; Linux would let root rename over it.
  if ((dst_st.st_mode & S_IWUSR) == 0) return kAccessDenied;
  if (same_file(src_st, dst_st)) return 0;
  if (src_st.st_dev != dst_st.st_dev) return kNotSameDevice;
  Entry from;
  Entry to;
  if (const int status = open_folder_entry(src.root_fd, src.parent_rel, src.host_name, from)) {
    return status;
  }
  if (const int status = real_entry(dst, dst_fd.get(), to)) return status;
  if (const int status = take_metadata(src_fd.get(), dst_fd.get(), dst_st)) return status;
  if (::renameat(from.parent.get(), from.name.c_str(), to.parent.get(), to.name.c_str()) != 0) {
    return errno == EXDEV ? kNotSameDevice : dos_error_from_errno(errno);
  }
  fsync_folder(to.parent.get());
  return 0;
}

int Machine::lock_file(std::string_view path, FileLock& lock) {
  lock.reset();
  for (int tries = 0; tries < kLockTries; ++tries) {
    Location loc;
    if (const int status = impl_->locate(path, loc)) return status;
    if (!loc.exists) return kFileNotFound;  // also a FIFO or device: never opened
    if (loc.is_root() || loc.is_dir) return kAccessDenied;
    const int r =
        open_beneath(loc.root_fd, loc.rel(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (r < 0) return dos_error_from_errno(-r);
    UniqueFd fd(r);
    struct stat locked {};
    if (::fstat(fd.get(), &locked) != 0) return dos_error_from_errno(errno);
    if (!S_ISREG(locked.st_mode)) return kFileNotFound;
    while (::flock(fd.get(), LOCK_EX) != 0) {
      if (errno != EINTR) return dos_error_from_errno(errno);
    }
    // Whoever held the lock may have replaced the file: the lock must be on what the path names.
    Location now;
    struct stat current {};
    UniqueFd now_fd;
    if (impl_->locate(path, now) == 0 && open_file_path(now, kFileNotFound, now_fd, current) == 0 &&
        same_file(locked, current)) {
      lock.adopt(fd.release());
      return 0;
    }
  }
  return kAccessDenied;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) adopt(std::exchange(other.fd_, -1));
  return *this;
}

void FileLock::reset() {
  if (fd_ >= 0) ::close(fd_);  // closing the descriptor releases the flock
  fd_ = -1;
}

void FileLock::adopt(int fd) {
  reset();
  fd_ = fd;
}

}  // namespace dos
