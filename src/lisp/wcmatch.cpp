// wcmatch.
#include "lisp/wcmatch.h"

#include <vector>

namespace lisp {

namespace {

bool is_digit(unsigned char c) {
  return c >= '0' && c <= '9';
}
bool is_alpha(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Matches the set that starts just after '[' at `p`; `end` is left just after the ']'.
bool match_set(std::string_view pat, size_t p, unsigned char c, size_t& end) {
  bool negate = false;
  if (p < pat.size() && pat[p] == '~') {
    negate = true;
    ++p;
  }
  bool found = false;
  bool first = true;
  while (p < pat.size() && (pat[p] != ']' || first)) {
    first = false;
    unsigned char lo = static_cast<unsigned char>(pat[p]);
    if (lo == '`' && p + 1 < pat.size()) lo = static_cast<unsigned char>(pat[++p]);
    unsigned char hi = lo;
    if (p + 2 < pat.size() && pat[p + 1] == '-' && pat[p + 2] != ']') {
      hi = static_cast<unsigned char>(pat[p + 2]);
      p += 2;
    }
    found = found || (c >= lo && c <= hi);
    ++p;
  }
  end = p < pat.size() ? p + 1 : p;
  return found != negate;
}

// One pattern element at `p` against `c`; `next` is left at the element after it.
bool match_one(std::string_view pat, size_t p, unsigned char c, size_t& next) {
  next = p + 1;
  switch (pat[p]) {
    case '#':
      return is_digit(c);
    case '@':
      return is_alpha(c);
    case '.':
      return !is_digit(c) && !is_alpha(c);
    case '?':
      return true;
    case '[':
      return match_set(pat, p + 1, c, next);
    case '`':
      if (p + 1 >= pat.size()) return c == '`';
      next = p + 2;
      return c == static_cast<unsigned char>(pat[p + 1]);
    default:
      return c == static_cast<unsigned char>(pat[p]);
  }
}

// The classic single-backtrack match: a later * takes over from an earlier one, so no pattern
// costs more than the product of the two lengths.
bool match_alternative(std::string_view text, std::string_view pat) {
  size_t t = 0, p = 0, star_p = std::string_view::npos, star_t = 0;
  while (t < text.size()) {
    if (p < pat.size() && pat[p] == '*') {
      while (p < pat.size() && pat[p] == '*') ++p;
      star_p = p;
      star_t = t;
      continue;
    }
    size_t next = 0;
    if (p < pat.size() && match_one(pat, p, static_cast<unsigned char>(text[t]), next)) {
      p = next;
      ++t;
      continue;
    }
    if (star_p == std::string_view::npos) return false;
    p = star_p;
    t = ++star_t;
  }
  while (p < pat.size() && pat[p] == '*') ++p;
  return p == pat.size();
}

// The alternatives: split at commas outside brackets and not escaped.
std::vector<std::string_view> alternatives(std::string_view pattern) {
  std::vector<std::string_view> out;
  size_t start = 0;
  bool in_set = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '`')
      ++i;
    else if (c == '[')
      in_set = true;
    else if (c == ']')
      in_set = false;
    else if (c == ',' && !in_set) {
      out.push_back(pattern.substr(start, i - start));
      start = i + 1;
    }
  }
  out.push_back(pattern.substr(start));
  return out;
}

}  // namespace

bool wild_match(std::string_view text, std::string_view pattern) {
  for (std::string_view alt : alternatives(pattern)) {
    const bool negate = !alt.empty() && alt[0] == '~';
    if (negate) alt.remove_prefix(1);
    if (match_alternative(text, alt) != negate) return true;
  }
  return false;
}

}  // namespace lisp
