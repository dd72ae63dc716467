// File handles: open, create, read, write, close and the date and time of an open file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "dos/dos_time.h"
#include "dos/file_access.h"

namespace dos {

namespace {

constexpr int kTooManyOpenFiles = 4;
constexpr int kInvalidHandle = 6;
constexpr int kInvalidData = 13;

constexpr int kAttrSettable = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive;

HandleEntry* entry_of(ServicesState& s, int handle) {
  const int slot = handle - kFirstHandle;
  if (slot < 0 || slot >= static_cast<int>(s.handles.size())) return nullptr;
  HandleEntry& e = s.handles[static_cast<size_t>(slot)];
  return e.fd.valid() ? &e : nullptr;
}

/// Puts `fd` into the lowest free slot. Status.
int add_handle(ServicesState& s, UniqueFd fd, int mode, bool written, int& handle) {
  size_t slot = 0;
  while (slot < s.handles.size() && s.handles[slot].fd.valid()) ++slot;
  if (slot == static_cast<size_t>(kMaxHandles)) return kTooManyOpenFiles;
  if (slot == s.handles.size()) s.handles.emplace_back();
  HandleEntry& e = s.handles[slot];
  e = HandleEntry{};
  e.fd = std::move(fd);
  e.mode = mode;
  e.written = written;
  handle = kFirstHandle + static_cast<int>(slot);
  return 0;
}

/// Whether the file of `fd` is open through a handle.
bool open_elsewhere(ServicesState& s, int fd) {
  struct stat mine {};
  if (::fstat(fd, &mine) != 0) return false;
  for (const HandleEntry& e : s.handles) {
    struct stat st {};
    if (e.fd.valid() && ::fstat(e.fd.get(), &st) == 0 && st.st_dev == mine.st_dev &&
        st.st_ino == mine.st_ino) {
      return true;
    }
  }
  return false;
}

int access_of(int mode) {
  return mode == 0 ? O_RDONLY : mode == 1 ? O_WRONLY : O_RDWR;
}

/// Gives a file made or emptied by create the attributes asked for, archive included as DOS
/// marks every new file. Written while the descriptor is open, so a read-only file keeps its
/// writable handle, as in DOS.
int apply_create_attributes(Machine::Impl& impl, const OpenedFile& f, unsigned attrib) {
  const uint8_t want = static_cast<uint8_t>((attrib & kAttrSettable) | kAttrArchive);
  uint8_t old = kAttrArchive;
  if (!f.created && impl.read_attributes(f.loc, old) != 0) old = 0;
  if ((old & kAttrSettable) == want) return 0;
  return impl.write_attributes(f.loc, want);
}

}  // namespace

int Machine::open(std::string_view path, int mode, int& handle) {
  if (mode < 0 || mode > 2) return 12;  // invalid access code
  OpenedFile f;
  if (const int status = open_dos_file(*impl_, path, access_of(mode), OpenKind::existing, f)) {
    return status;
  }
  return add_handle(impl_->services, std::move(f.fd), mode, false, handle);
}

// A file that is open through another handle is not emptied: copying a file onto itself by
// handles would otherwise lose its content before it is read. DOS with file sharing refuses the
// same.
int Machine::create(std::string_view path, unsigned attrib, int& handle) {
  OpenedFile f;
  if (const int status = open_dos_file(*impl_, path, O_RDWR, OpenKind::create_or_keep, f)) {
    return status;
  }
  if (!f.created) {
    if (open_elsewhere(impl_->services, f.fd.get())) return kAccessDenied;
    if (::ftruncate(f.fd.get(), 0) != 0) return dos_error_from_errno(errno);
  }
  if (const int status = apply_create_attributes(*impl_, f, attrib)) return status;
  // Creating or emptying a file is a write: it gets the virtual clock's time at close.
  return add_handle(impl_->services, std::move(f.fd), 2, true, handle);
}

int Machine::read(int handle, void* buf, unsigned count, unsigned& done) {
  done = 0;
  HandleEntry* e = entry_of(impl_->services, handle);
  if (e == nullptr) return kInvalidHandle;
  if (e->mode == 1) return kAccessDenied;
  char* p = static_cast<char*>(buf);
  while (done < count) {
    const ssize_t n = ::read(e->fd.get(), p + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return done > 0 ? 0 : dos_error_from_errno(errno);
    if (n == 0) break;
    done += static_cast<unsigned>(n);
  }
  return 0;
}

// As in DOS, a write of 0 bytes sets the file's length to the current position; a disk that
// fills up ends the write short without an error.
int Machine::write(int handle, const void* buf, unsigned count, unsigned& done) {
  done = 0;
  HandleEntry* e = entry_of(impl_->services, handle);
  if (e == nullptr) return kInvalidHandle;
  if (e->mode == 0) return kAccessDenied;
  const int fd = e->fd.get();
  e->written = true;
  if (count == 0) {
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    return at >= 0 && ::ftruncate(fd, at) == 0 ? 0 : dos_error_from_errno(errno);
  }
  const char* p = static_cast<const char*>(buf);
  while (done < count) {
    const ssize_t n = ::write(fd, p + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == ENOSPC || errno == EFBIG || errno == EDQUOT)) break;
    if (n < 0) return done > 0 ? 0 : dos_error_from_errno(errno);
    done += static_cast<unsigned>(n);
  }
  return 0;
}

int Machine::close(int handle) {
  ServicesState& s = impl_->services;
  HandleEntry* e = entry_of(s, handle);
  if (e == nullptr) return kInvalidHandle;
  int status = 0;
  if (e->time_set) {
    time_t t = 0;
    if (unpack_to_host_time(e->date, e->time, t)) status = stamp_file(e->fd.get(), {t, 0});
  } else if (e->written) {
    stamp_now(s, e->fd.get());
  }
  if (::close(e->fd.release()) != 0 && status == 0 && errno != EINTR) {
    status = dos_error_from_errno(errno);
  }
  *e = HandleEntry{};
  return status;
}

int Machine::get_file_time(int handle, uint16_t& date, uint16_t& time) {
  HandleEntry* e = entry_of(impl_->services, handle);
  if (e == nullptr) return kInvalidHandle;
  if (e->time_set) {
    date = e->date;
    time = e->time;
    return 0;
  }
  struct stat st {};
  if (::fstat(e->fd.get(), &st) != 0) return dos_error_from_errno(errno);
  pack_host_time(st.st_mtime, date, time);
  return 0;
}

// Kept with the handle and applied at close, after the last write, which would move it again.
int Machine::set_file_time(int handle, uint16_t date, uint16_t time) {
  HandleEntry* e = entry_of(impl_->services, handle);
  if (e == nullptr) return kInvalidHandle;
  time_t t = 0;
  if (!unpack_to_host_time(date, time, t)) return kInvalidData;
  e->time_set = true;
  e->date = date;
  e->time = time;
  return 0;
}

}  // namespace dos
