/*
 * Turns a name or a pattern into the fixed form that fcb_match compares position by position. Both
 * public converters go through fcb_of and differ only in whether '*' is expanded.
 */
#include "dos/wildcard.h"

namespace dos {

namespace {

// Fills `out` (one field) from `part`; with `wild`, '*' turns the rest of the field into '?'.
void fill_field(std::string_view part, bool wild, char* out, size_t len) {
  size_t i = 0;
  for (; i < len && i < part.size(); ++i) {
    if (wild && part[i] == '*') {
      for (; i < len; ++i) out[i] = '?';
      return;
    }
    out[i] = part[i];
  }
  for (; i < len; ++i) out[i] = ' ';
}

FcbName fcb_of(std::string_view text, bool wild) {
  FcbName out;
  // Splitting these at their first dot would leave the name field blank.
  if (text == "." || text == "..") {
    fill_field(text, false, out.data(), 8);
    fill_field("", false, out.data() + 8, 3);
    return out;
  }
  const size_t dot = text.find('.');
  fill_field(text.substr(0, dot), wild, out.data(), 8);
  fill_field(dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1), wild,
             out.data() + 8, 3);
  return out;
}

}  // namespace

FcbName fcb_of_name(std::string_view name) {
  return fcb_of(name, false);
}

FcbName fcb_of_pattern(std::string_view pattern) {
  return fcb_of(pattern, true);
}

bool has_wildcard(std::string_view pattern) {
  return pattern.find_first_of("*?") != std::string_view::npos;
}

}  // namespace dos
