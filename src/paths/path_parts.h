// The make-path and split-path services: a path composed from, or taken apart into, its drive,
// directory, name and extension. Neither looks at the disk.
#pragma once

#include <cstddef>
#include <string_view>

#include "paths/text_ops.h"

namespace paths {

/// Longest directory, name or extension part that split_path gives.
inline constexpr size_t kMaxPartLength = 255;

/// Composes into `result` (`size` bytes, terminator included): the first character of `drive` and
/// a colon when `drive` is not empty (the rest of it is ignored); `dir` followed by a backslash
/// unless it ends in a backslash or '/', when it is not empty; `name`; and, when `ext` is not
/// empty, a dot unless `ext` begins with one, then `ext`. Slashes and case are kept. Returns false,
/// leaving `result` an empty text, when the path does not fit.
bool make_path(char* result, size_t size, std::string_view drive, std::string_view dir,
               std::string_view name, std::string_view ext);

/// The four parts of a path; each views the text given to split_path.
struct PathParts {
  std::string_view drive;  // "C:" or empty
  std::string_view dir;    // up to and including the last backslash, or empty
  std::string_view name;
  std::string_view ext;    // from the last dot of the name part, included, or empty
};

/// Splits `path` (backslashes only; normalise slashes first): the drive is the first two
/// characters when the second is a colon; the directory runs up to and including the last
/// backslash; the extension runs from the last dot when that dot lies in the name part.
/// Directory, name and extension are each cut to their first kMaxPartLength characters.
PathParts split_path(std::string_view path);

}  // namespace paths
