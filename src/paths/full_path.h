// The full-path service: the absolute form of a path, composed from the text alone and the
// current directories of the DOS machine.
#pragma once

#include <cstddef>
#include <string_view>

#include "paths/text_ops.h"

namespace paths {

/// Composes the absolute form of `path` into `result` (`size` bytes, terminator included) and
/// returns `result`, or null on failure (then `result` holds no meaningful text).
///
/// A '/' counts as a backslash and is written as one; the case of `path` is kept. The disk is
/// consulted only for current directories: wildcards and names of files that do not exist are
/// composed like any other.
/// - "" gives the current directory of the current drive ("C:\ACAD", a root "C:\").
/// - "\\SERVER\SHARE\..." is a network name; the root is copied up to and including the fourth
///   backslash. An empty server or share name, or nothing after the two backslashes, fails.
/// - "X:" names a drive (kept as written). "\..." is absolute (on the current drive when no drive
///   is named); anything else is relative to the current directory of the named or current
///   drive, which fails for a bad drive.
/// - "." components are skipped, ".." removes the last one and fails at the root, an empty
///   component (two backslashes in a row) fails, and so does a result that does not fit.
/// - The trailing backslash goes, except for a drive root, which keeps it ("C:\").
char* compose_full_path(char* result, std::string_view path, size_t size = kPathBufferSize);

}  // namespace paths
