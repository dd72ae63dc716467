/*
 * Joins and cuts path texts by their characters alone. Joining writes straight into the caller's
 * buffer and stops at the first piece that does not fit. Cutting takes the drive off first, then
 * searches from the right, and gives views that live only as long as the text they came from.
 */
#include "paths/path_parts.h"

#include <cstring>

namespace paths {

bool make_path(char* result, size_t size, std::string_view drive, std::string_view dir,
               std::string_view name, std::string_view ext) {
  if (size == 0) return false;
  size_t len = 0;
  auto append = [&](std::string_view text) {
    // The extra 1 keeps a byte for the terminator, which is written only at the end.
    if (len + text.size() + 1 > size) return false;
    std::memcpy(result + len, text.data(), text.size());
    len += text.size();
    return true;
  };
  bool fits = true;
  if (!drive.empty()) fits = append(drive.substr(0, 1)) && append(":");
  if (fits && !dir.empty()) {
    fits = append(dir);
    if (fits && dir.back() != '\\' && dir.back() != '/') fits = append("\\");
  }
  if (fits) fits = append(name);
  if (fits && !ext.empty()) {
    if (ext.front() != '.') fits = append(".");
    if (fits) fits = append(ext);
  }
  result[fits ? len : 0] = '\0';
  return fits;
}

PathParts split_path(std::string_view path) {
  PathParts parts;
  std::string_view rest = path;
  if (rest.size() >= 2 && rest[1] == ':') {
    parts.drive = rest.substr(0, 2);
    rest.remove_prefix(2);
  }
  size_t last_backslash = rest.rfind('\\');
  size_t name_start = last_backslash == std::string_view::npos ? 0 : last_backslash + 1;
  parts.dir = rest.substr(0, name_start);
  std::string_view name_part = rest.substr(name_start);
  // Searching the name part alone keeps "A.B\C" without an extension; ".X" gives an empty name.
  size_t dot = name_part.rfind('.');
  if (dot == std::string_view::npos) {
    parts.name = name_part;
  } else {
    parts.name = name_part.substr(0, dot);
    parts.ext = name_part.substr(dot);
  }
  // kar_splitpath copies these into buffers of kMaxPartLength + 1 bytes and relies on this cut.
  parts.dir = parts.dir.substr(0, kMaxPartLength);
  parts.name = parts.name.substr(0, kMaxPartLength);
  parts.ext = parts.ext.substr(0, kMaxPartLength);
  return parts;
}

}  // namespace paths
