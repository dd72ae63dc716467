// Internal to the DOS machine: the state behind Machine. The namespace part (drives, current
// directories, names and aliases, searches) and the services part (clock, handles, text streams,
// ports, temporary names) are kept apart; services reach files only through locate().
#pragma once

#include <string>
#include <string_view>

#include "dos/location.h"
#include "dos/machine.h"
#include "dos/services_state.h"

namespace dos {

struct Machine::Impl {
  Config config;
  int last_error = 0;
  ServicesState services;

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
};

}  // namespace dos
