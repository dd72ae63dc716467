#include "ini/ini_lookup.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "dos/machine.h"
#include "ini/ini_reader.h"
#include "ini/ini_text.h"

namespace ini {

namespace {

size_t store(std::string_view text, char* out, size_t size) {
  if (size == 0) return 0;
  const size_t n = std::min(text.size(), size - 1);
  if (n > 0) std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return std::strlen(out);
}

/// Reads up to the section's header and then to its entry of `key`. True with the entry in
/// `line`; false when the file ends first or the section ends without it.
bool find_entry(dos::TextFile* f, std::string_view header, std::string_view key,
                IniLine& line) {
  for (;;) {
    if (read_line_head(f, line) == 0) return false;
    skip_line_rest(f, line);
    if (is_header(line.view(), header)) break;
  }
  for (;;) {
    if (read_line_head(f, line) == 0) return false;
    skip_line_rest(f, line);
    if (starts_section(line.view())) return false;
    if (matches_key(line.view(), key)) return true;
  }
}

}  // namespace

size_t lookup_ini_entry(std::string_view section, std::string_view key,
                        std::string_view default_value, char* out, size_t size,
                        std::string_view file) {
  dos::Machine& m = dos::machine();
  dos::TextFile* f = m.fopen(file, "r");
  if (f == nullptr) return 0;
  // A section too long for the header buffer cannot stand on a line of 255 characters either,
  // so the whole header is compared and simply never matches.
  const std::string header = "[" + std::string(section) + "]";
  IniLine line;
  const bool found = find_entry(f, header, key, line);
  m.fclose(f);
  return store(found ? value_of(line.view()) : default_value, out, size);
}

}  // namespace ini
