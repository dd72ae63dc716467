// The INI text format as both INI functions read it: section headers, entry lines and values,
// compared without regard to case for the ASCII letters only, and the limits of the arguments.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ini {

/// Size of each argument buffer (section, key, value, file name), terminator included.
inline constexpr size_t kArgSize = 260;
/// Size of the buffer of the wanted header "[section]", terminator included.
inline constexpr size_t kHeaderSize = 256;
/// Size of the line buffer, terminator included: a line keeps at most 255 characters.
inline constexpr size_t kLineSize = 256;
inline constexpr size_t kLineMax = kLineSize - 1;

/// True when `text` fits an argument buffer (at most 259 characters).
bool fits_argument(std::string_view text);
/// The wanted header "[section]"; false (nothing stored) when the section has more than 253
/// characters and the header would not fit its buffer.
bool make_header(std::string_view section, std::string& header);

/// Equal without regard to case, folding only A to Z; every other byte must match.
bool equal_folded(std::string_view a, std::string_view b);
/// A line is the header of the section when it is exactly the wanted header, case folded.
bool is_header(std::string_view line, std::string_view header);
/// A line whose first character is "[" ends a section, well formed or not.
bool starts_section(std::string_view line);
/// The entry of `key`: a line whose first key.size() characters equal the key, case folded (a
/// prefix match: Color matches Colors=5; the empty key matches any line).
bool matches_key(std::string_view line, std::string_view key);
/// The value of an entry line: the text after its last "=", without the spaces and tabs that
/// follow the "="; blanks at its end stay. A line without "=" has the empty value.
std::string_view value_of(std::string_view line);

/// True when `text` holds a byte that would break the text file it is written to: CR or LF (an
/// extra line) or Ctrl-Z (the end of the text for every later reader).
bool breaks_line(std::string_view text);

}  // namespace ini
