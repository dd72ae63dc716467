/*
 * Turns names into DOS 8.3 form, both those typed by a caller and those found in a host folder.
 * Typed components are upper-cased and cut to length, while host names must fit 8.3 as they stand
 * to keep their own name. assign_dos_names works on a whole folder at once: it first reserves the
 * host names that are valid and unique when upper-cased, then builds numbered aliases for the rest
 * from a cleaned-up basis.
 */
#include "dos/names.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace dos {

namespace {

constexpr size_t kBaseLen = 8;
constexpr size_t kExtLen = 3;
// More aliases than this for one basis are not given: the name would have no room left.
constexpr unsigned kMaxAliasNumber = 999999;

// Changes ASCII letters only, whatever the locale; bytes from 0x80 up pass through.
char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

bool valid_part(std::string_view part, size_t max_len) {
  if (part.empty() || part.size() > max_len) return false;
  return std::all_of(part.begin(), part.end(),
                     [](char c) { return is_dos_name_char(static_cast<unsigned char>(c)); });
}

}  // namespace

bool is_dos_name_char(unsigned char c) {
  // Also keeps NUL away from strchr, which would match it against the string's terminator.
  if (c <= 0x20) return false;
  return std::strchr(".\"/\\[]:|<>+=;,*?", c) == nullptr;
}

std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = upper(c);
  return out;
}

// Overlong parts are cut, not refused: "longfilename.text" gives "LONGFILE.TEX". "NAME." gives
// "NAME", while ".TXT" fails for its empty base. On failure `out` is untouched.
bool parse_dos_component(std::string_view text, bool allow_wild, std::string& out) {
  std::string base, ext;
  bool seen_dot = false;
  for (char raw : text) {
    if (raw == '.') {
      if (seen_dot) return false;
      seen_dot = true;
      continue;
    }
    const char c = upper(raw);
    const bool wild = c == '*' || c == '?';
    if (!is_dos_name_char(static_cast<unsigned char>(c)) && !(allow_wild && wild)) return false;
    std::string& part = seen_dot ? ext : base;
    if (part.size() < (seen_dot ? kExtLen : kBaseLen)) part += c;
  }
  if (base.empty()) return false;
  out = ext.empty() ? base : base + "." + ext;
  return true;
}

// A second dot fails as an invalid extension character, and a trailing dot as an empty extension.
// `upper_name` is written only on success; assign_dos_names takes an empty one to mean no valid
// name.
bool host_name_is_dos_name(std::string_view host, std::string& upper_name) {
  const size_t dot = host.find('.');
  std::string_view base = host.substr(0, dot);
  if (!valid_part(base, kBaseLen)) return false;
  if (dot != std::string_view::npos && !valid_part(host.substr(dot + 1), kExtLen)) return false;
  upper_name = ascii_upper(host);
  return true;
}

// ".my prog.tar.gz" gives base "MYPROGTAR" and extension "GZ". The base may exceed eight
// characters here; alias_with_number shortens it.
AliasBasis alias_basis(std::string_view host) {
  std::string s;
  for (char c : host)
    if (c != ' ') s += c;
  const size_t first = s.find_first_not_of('.');
  s.erase(0, first == std::string::npos ? s.size() : first);
  const size_t last_dot = s.rfind('.');
  AliasBasis basis;
  auto map = [](char c) {
    const char u = upper(c);
    return is_dos_name_char(static_cast<unsigned char>(u)) ? u : '_';
  };
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '.') continue;  // every dot but the last is dropped; the last splits
    (last_dot != std::string::npos && i > last_dot ? basis.ext : basis.base) += map(s[i]);
  }
  if (basis.ext.size() > kExtLen) basis.ext.resize(kExtLen);
  if (basis.base.empty()) basis.base = "_";
  return basis;
}

std::string alias_with_number(const AliasBasis& basis, unsigned n) {
  const std::string tail = "~" + std::to_string(n);
  // The base gives way as the number grows: "MYPROGTAR" becomes "MYPROG~1", then "MYPRO~10" for
  // 10.
  std::string name = basis.base.substr(0, kBaseLen - std::min(tail.size(), kBaseLen - 1));
  name += tail;
  if (!basis.ext.empty()) name += "." + basis.ext;
  return name;
}

void assign_dos_names(std::vector<NamedEntry>& entries) {
  // Sorting makes the numbering independent of the order in which the folder was read.
  std::sort(entries.begin(), entries.end(),
            [](const NamedEntry& a, const NamedEntry& b) { return a.host < b.host; });
  std::unordered_map<std::string, unsigned> own_count;  // upper-cased valid names and their users
  std::vector<std::string> upper_names(entries.size());
  for (size_t i = 0; i < entries.size(); ++i)
    if (host_name_is_dos_name(entries[i].host, upper_names[i])) ++own_count[upper_names[i]];
  std::unordered_set<std::string> taken;
  taken.reserve(entries.size() * 2);
  // Own names are all reserved before any alias is made, so an alias cannot take one. Hosts
  // "README" and "Readme" collide, so neither keeps the name: they become README~1 and README~2.
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string& u = upper_names[i];
    entries[i].dos = (!u.empty() && own_count[u] == 1) ? u : std::string();
    if (!entries[i].dos.empty()) taken.insert(u);
  }
  // Per basis, the lowest number not yet tried. Bases that agree in their first six characters
  // and their extension yield the same candidates for every number, so they share a counter.
  std::unordered_map<std::string, unsigned> next_number;
  for (NamedEntry& e : entries) {
    if (!e.dos.empty()) continue;
    const AliasBasis basis = alias_basis(e.host);
    unsigned& n = next_number[basis.base.substr(0, 6) + "." + basis.ext];
    if (n == 0) n = 1;
    // If the numbers run out, `dos` stays empty, and read_folder_names leaves such an entry out.
    for (; n <= kMaxAliasNumber; ++n) {
      std::string candidate = alias_with_number(basis, n);
      if (taken.insert(candidate).second) {
        e.dos = std::move(candidate);
        ++n;
        break;
      }
    }
  }
}

}  // namespace dos
