// DOS's wildcard match: a name and a pattern in the 11-character name/extension form.
#pragma once

#include <array>
#include <string_view>

namespace dos {

/// A name or pattern as 8 name and 3 extension characters, padded with spaces.
using FcbName = std::array<char, 11>;

/// The 11-character form of DOS name `name` ("NAME.EXT", "NAME", "." or "..").
FcbName fcb_of_name(std::string_view name);

/// The 11-character form of pattern `pattern` (a parsed DOS component): '*' fills the rest of its
/// field with '?'.
FcbName fcb_of_pattern(std::string_view pattern);

/// True when `name` matches `pattern`: '?' matches any character or the padding.
inline bool fcb_match(const FcbName& pattern, const FcbName& name) {
  for (size_t i = 0; i < pattern.size(); ++i)
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  return true;
}

/// True when `pattern` holds a wildcard.
bool has_wildcard(std::string_view pattern);

}  // namespace dos
