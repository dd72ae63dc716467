// Internal to the DOS machine: a DOS path made canonical in DOS terms, before the host sees it,
// and a folder of a drive opened beneath its mount.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include "dos/unique_fd.h"

namespace dos {

/// A canonical DOS path: drive, folders below the root, last component.
struct DosPath {
  char drive = 0;                   // 'A'..'Z'
  std::vector<std::string> dirs;    // DOS names of the folders below the root
  std::string last;                 // DOS name (or pattern) of the last component; "" for the root
  bool trailing_separator = false;  // ended in a backslash, "." or "..": the last is a folder
  /// "C:\DIR\NAME.EXT"; "C:\" for the root.
  std::string text() const;
};

/// Most characters a canonical DOS path may have (the 260-byte path buffer less its terminator).
inline constexpr size_t kMaxDosPath = 259;

/// A folder of a drive, opened beneath its mount.
struct FolderRef {
  int root_fd = -1;  // borrowed from the drive
  std::string rel;   // host path below the root, "" for the root
  int fd = -1;       // the folder, O_PATH: the root's own, or `owned`
  UniqueFd owned;
  struct stat st {};         // of fd, read when it was opened
  struct stat parent_st {};  // of the folder above it (the root's own for the root)
};

/// Joins host path `rel` (below a root, "" for the root) and the host name `name`.
std::string join_rel(const std::string& rel, const std::string& name);

}  // namespace dos
