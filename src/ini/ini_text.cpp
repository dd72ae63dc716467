/*
 * Classifies and takes apart single INI lines and checks argument texts, keeping no state between
 * calls. Header and key tests both go through equal_folded, so they treat case alike. Lines must
 * arrive without leading blanks, because the tests start at the first character.
 */
#include "ini/ini_text.h"

namespace ini {

namespace {

char fold(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

bool fits_argument(std::string_view text) {
  return text.size() < kArgSize;
}

bool make_header(std::string_view section, std::string& header) {
  // A section of 253 characters gives a header of 255 and fits; 254 gives 256, leaving no room for
  // the terminator.
  if (section.size() + 2 >= kHeaderSize) return false;
  header.assign("[");
  header.append(section);
  header.push_back(']');
  return true;
}

bool equal_folded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

bool is_header(std::string_view line, std::string_view header) {
  return equal_folded(line, header);
}

bool starts_section(std::string_view line) {
  return !line.empty() && line.front() == '[';
}

bool matches_key(std::string_view line, std::string_view key) {
  return line.size() >= key.size() && equal_folded(line.substr(0, key.size()), key);
}

std::string_view value_of(std::string_view line) {
  // With a=b=c the value is c.
  const size_t eq = line.rfind('=');
  if (eq == std::string_view::npos) return {};
  std::string_view value = line.substr(eq + 1);
  while (!value.empty() && is_blank(value.front())) value.remove_prefix(1);
  return value;
}

bool breaks_line(std::string_view text) {
  return text.find_first_of("\r\n\x1a") != std::string_view::npos;
}

}  // namespace ini
