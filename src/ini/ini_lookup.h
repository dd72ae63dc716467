// The lookup of one entry of an INI file. The file is opened anew on every call and closed
// before the call returns; nothing is cached, and the current drive and directories stay.
#pragma once

#include <cstddef>
#include <string_view>

namespace ini {

/// Looks up `key` in the first section named `section` of the INI file `file` and leaves its
/// value in `out` (`size` bytes, always terminated, the value cut to size - 1 characters); where
/// the section or the entry is missing, `default_value` is left there instead. Returns the length
/// of the text left in `out`. When the file cannot be opened: 0, and `out` stays as it was.
size_t lookup_ini_entry(std::string_view section, std::string_view key,
                        std::string_view default_value, char* out, size_t size,
                        std::string_view file);

}  // namespace ini
