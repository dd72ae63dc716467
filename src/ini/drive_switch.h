// The drive an INI file lies on, made current while the file is rewritten, so that its
// temporary file (named in the root of the current drive) lies on the same drive.
#pragma once

#include <string_view>

namespace ini {

/// Which drive `path` names, against the current drive. Returns 0 when the path names no drive
/// (its second character is not ":") or names the current drive; otherwise stores the number of
/// the drive it names (1 for A) in `drive` and returns the number of the current drive, which the
/// caller makes current again with restore_drive. Returns -1 when the second character is ":"
/// but the first is no letter. It only computes; the caller changes the drive.
int drive_switch_for_path(std::string_view path, int& drive);

/// Makes drive `remembered` current again: returns `result` when `remembered` is 0 or that drive
/// is current afterwards, and 0 when making it current fails.
int restore_drive(int remembered, int result);

}  // namespace ini
