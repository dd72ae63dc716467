// The one table that turns host errors into DOS error codes.
#include <cerrno>

#include "dos/location.h"
#include "dos/records.h"

namespace dos {

namespace {
constexpr int kTooManyOpen = 4;
constexpr int kBadHandle = 6;
constexpr int kNoMemory = 8;
}  // namespace

int dos_error_from_errno(int err, int not_found) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return not_found;
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EXDEV:
      return kNotSameDevice;
    case EEXIST:
      return kFileExists;
    case EMFILE:
    case ENFILE:
      return kTooManyOpen;
    case EBADF:
      return kBadHandle;
    case ENOMEM:
      return kNoMemory;
    case ENXIO:
    case ENODEV:
      return kFileNotFound;  // a device or a FIFO without a reader: nothing DOS can see
    default:
      // EACCES, EPERM, EROFS, EISDIR, ENOTEMPTY, EBUSY, ETXTBSY, ENOSPC, ENOTSUP and the rest.
      return kAccessDenied;
  }
}

}  // namespace dos
