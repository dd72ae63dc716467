// Internal to the DOS machine: how the handle and stream services open a DOS file, and stamp it.
#pragma once

#include <time.h>

#include <string_view>

#include "dos/location.h"
#include "dos/machine_impl.h"
#include "dos/unique_fd.h"

namespace dos {

enum class OpenKind {
  existing,            // the file must exist; never truncated
  create_or_truncate,  // created, or an existing file emptied
  create_or_keep,      // created, or an existing file opened as it is (the caller empties it)
  create_new,          // created; fails with 80 when anything has the name already
};

/// An open DOS file.
struct OpenedFile {
  UniqueFd fd;
  Location loc;
  bool created = false;  // the file did not exist before
};

/// Opens the regular file `path` with `access` (O_RDONLY, O_WRONLY or O_RDWR) as `kind` says,
/// beneath its drive's mount. Status: 0; 2 no such file (FIFOs, sockets and devices are no files
/// for DOS, and opening one never blocks); 3 bad path; 5 a folder, or a read-only file asked for
/// writing, whatever the process's privileges; 80 the name exists for create_new.
int open_dos_file(Machine::Impl& impl, std::string_view path, int access, OpenKind kind,
                  OpenedFile& out);

/// Sets the last-write time of the open file `fd` to `t` (the access time is left). Status.
int stamp_file(int fd, const timespec& t);

/// Gives the open file `fd`, just written, the virtual clock's time as its last-write time. Where
/// only the owner may set an explicit time (a writable file of another user) the host's time is
/// taken instead, which any writer may set.
void stamp_now(const ServicesState& s, int fd);

}  // namespace dos
