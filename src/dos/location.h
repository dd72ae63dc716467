// Internal to the DOS machine: a DOS path resolved beneath its drive's mount, and the confined
// host access that every service acts through.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace dos {

/// A DOS path resolved beneath its drive's mount. Only regular files and folders exist for DOS.
struct Location {
  char drive = 0;          // 'A'..'Z'
  std::string dos_path;    // canonical DOS path, "C:\\DIR\\NAME.EXT"; "C:\\" for a root
  int root_fd = -1;        // the mount's root folder (O_PATH), borrowed from the machine
  std::string parent_rel;  // host path of the parent folder below the root, host names joined
                           // with '/'; "" for the root itself or an entry of the root
  std::string host_name;   // host name of the last component: the existing entry's, else the
                           // DOS name it would be created under; "" for a root
  bool exists = false;     // the last component names an existing file or folder
  bool is_dir = false;
  bool is_link = false;   // the last component is a symbolic link (followed within the mount)
  bool occupied = false;  // not existing for DOS, yet the host has an entry under host_name
                          // (a FIFO, socket, device or dangling link): creating fails with 5
  bool is_root() const { return host_name.empty(); }
  /// Host path of the entry below the root ("." for the root).
  std::string rel() const;
};

/// Opens `rel` beneath `root_fd` with openat2(RESOLVE_IN_ROOT | RESOLVE_NO_MAGICLINKS) and the
/// openat `flags` and `mode` (EAGAIN retried a bounded number of times). Returns the descriptor,
/// or -errno. No path, `..` or symbolic link leads outside the root.
int open_beneath(int root_fd, std::string_view rel, int flags, mode_t mode = 0);

/// Opens the parent folder of `loc` beneath its root, O_PATH|O_DIRECTORY: the folder for the
/// `*at` calls on `loc.host_name` that never follow it. Returns the descriptor, or -errno.
int open_parent(const Location& loc);

/// Maps an errno value to a DOS error code (the one table of the machine). `not_found` is the code
/// for ENOENT/ENOTDIR in the caller's context (2 for a file, 3 for a path). EEXIST is 80 (file
/// exists); where DOS reports an existing target as 5 (rename, make directory) the service says so.
int dos_error_from_errno(int err, int not_found = 2);

}  // namespace dos
