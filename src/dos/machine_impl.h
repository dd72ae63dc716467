// Internal to the DOS machine: the state behind Machine. The namespace part (drives, current
// directories, names and aliases, searches) and the services part (clock, handles, text streams,
// ports, temporary names) are kept apart; services reach files only through locate().
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_path.h"
#include "dos/find_state.h"
#include "dos/location.h"
#include "dos/machine.h"
#include "dos/name_cache.h"
#include "dos/services_state.h"
#include "dos/unique_fd.h"

namespace dos {

/// One drive letter of the machine.
struct DriveState {
  bool mounted = false;
  std::string folder;            // host folder; empty for a drive without media
  UniqueFd root;                 // the folder, O_PATH; invalid for a drive without media
  std::vector<std::string> cwd;  // current directory as DOS components below the root
  bool has_media() const { return root.valid(); }
};

struct Machine::Impl {
  Config config;
  int last_error = 0;
  ServicesState services;

  std::array<DriveState, 26> drives;  // index 0 is A:
  int current = 2;                    // index of the current drive
  NameCache names;
  SearchTable searches;
  FindRecord* designated = nullptr;  // the record of the second form of find

  /// Resolves DOS path `path` (canonicalised first) beneath its drive's mount. Status: 0 with `out`
  /// filled (the last component may not exist: out.exists false), 3 a folder of the path does not
  /// exist or the path or drive is bad, 2 a name that cannot be a DOS name. A drive without media
  /// fails with 3.
  int locate(std::string_view path, Location& out);

  /// DOS attributes of an existing entry (read-only from the permissions, the rest from
  /// user.DOSATTRIB or the defaults). Status.
  int read_attributes(const Location& loc, uint8_t& attrib);
  /// Stores `attrib` for an existing entry, on the exact inode. Status (5 where the filesystem
  /// keeps no extended attributes and hidden, system or archive was asked for).
  int write_attributes(const Location& loc, uint8_t attrib);

  /// True when `loc` names an existing file that is read-only for DOS. The machine enforces
  /// read-only itself (root ignores file modes): a service that would remove, open for writing,
  /// create over or replace such a file fails with 5. For the handle and replace services too.
  bool is_read_only(const Location& loc);

  // --- Internal to the namespace half ----------------------------------------------------------
  /// Canonicalises `path` against the drive table and the current directories.
  int canonicalise(std::string_view path, bool wild_last, DosPath& out) const;
  /// Opens the folder `dirs` of `drive` (DOS components, resolved through the name cache).
  /// Status 0 with `out` filled, else 3 (or the error of the host).
  int open_folder(char drive, const std::vector<std::string>& dirs, FolderRef& out);
  /// Records `status` as the last error when it is not 0; returns the flag (0 or -1).
  int flag(int status);
  int find_first(std::string_view pattern, unsigned attrib, FindRecord& rec);
  int find_next(FindRecord& rec);
  DriveState* drive_of_number(int number);  // 0 the current drive, 1 A; null if not mounted
};

}  // namespace dos
