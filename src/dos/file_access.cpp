// Opening DOS files beneath their mount. Linux lets root write any file and open FIFOs and
// devices as files; DOS has neither, so the checks are made on the opened descriptor itself.
#include "dos/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace dos {

namespace {

// O_NONBLOCK: opening a FIFO must not wait for its other end (it is refused after fstat).
constexpr int kOpenFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

/// Checks what `fd` names: a regular file, writable by its owner if `access` writes.
int check_opened(int fd, int access, bool creating) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return dos_error_from_errno(errno);
  if (S_ISDIR(st.st_mode)) return kAccessDenied;
  if (!S_ISREG(st.st_mode)) return creating ? kAccessDenied : kFileNotFound;
  // A file whose owner may not write it is read-only for DOS, also for root.
  if (access != O_RDONLY && (st.st_mode & S_IWUSR) == 0) return kAccessDenied;
  return 0;
}

int open_existing(const Location& loc, int access, bool creating, UniqueFd& fd) {
  const int r = open_beneath(loc.root_fd, loc.rel(), access | kOpenFlags);
  if (r < 0) {
    // ENXIO: a FIFO without a reader, or a device without its driver: no file for DOS.
    if (-r == ENXIO || -r == ENODEV || (creating && -r == ENOENT)) {
      return creating ? kAccessDenied : kFileNotFound;
    }
    return dos_error_from_errno(-r, kFileNotFound);
  }
  fd.reset(r);
  if (const int status = check_opened(fd.get(), access, creating)) {
    fd.reset();
    return status;
  }
  return 0;
}

/// Creates the file exclusively. Status; `exists` when something has the name already.
int create_exclusive(const Location& loc, int access, UniqueFd& fd, bool& exists) {
  const int r = open_beneath(loc.root_fd, loc.rel(), access | O_CREAT | O_EXCL | kOpenFlags, 0666);
  exists = r == -EEXIST;
  if (r < 0) return exists ? kFileExists : dos_error_from_errno(-r, kPathNotFound);
  fd.reset(r);
  return 0;
}

}  // namespace

int open_dos_file(Machine::Impl& impl, std::string_view path, int access, OpenKind kind,
                  OpenedFile& out) {
  out = OpenedFile{};
  if (const int status = impl.locate(path, out.loc)) return status;
  Location& loc = out.loc;
  if (loc.is_root() || loc.is_dir) return kAccessDenied;
  const bool creating = kind != OpenKind::existing;
  if ((loc.exists || loc.occupied) && kind == OpenKind::create_new) return kFileExists;
  // A FIFO, socket, device or dangling link under the name: no file for DOS, and none to make.
  if (loc.occupied) return creating ? kAccessDenied : kFileNotFound;
  if (!loc.exists) {
    if (!creating) return kFileNotFound;
    bool exists = false;
    const int status = create_exclusive(loc, access, out.fd, exists);
    if (status == 0) {
      out.created = true;
      loc.exists = true;
      return 0;
    }
    // Something DOS does not see has the name (or a file appeared meanwhile).
    if (!exists || kind == OpenKind::create_new) return status;
  }
  if (const int status = open_existing(loc, access, creating, out.fd)) return status;
  if (kind == OpenKind::create_or_truncate && ::ftruncate(out.fd.get(), 0) != 0) {
    const int err = errno;
    out.fd.reset();
    return dos_error_from_errno(err);
  }
  return 0;
}

int stamp_file(int fd, const timespec& t) {
  const timespec times[2] = {{0, UTIME_OMIT}, t};
  return ::futimens(fd, times) == 0 ? 0 : dos_error_from_errno(errno);
}

void stamp_now(const ServicesState& s, int fd) {
  if (stamp_file(fd, s.virtual_now()) == 0) return;
  const timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
  ::futimens(fd, times);
}

}  // namespace dos
