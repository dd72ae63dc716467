// The printed forms of values: prin1 (read back as the same value) and princ (raw text).
#pragma once

#include <string>

#include "lisp/value.h"

namespace lisp {

/// Appends the printed form of `v` to `out`; `readable` quotes and escapes strings.
/// Works without recursion, so any depth of nesting prints.
void print_value(const Value& v, bool readable, std::string& out);

inline std::string prin1_text(const Value& v) {
  std::string s;
  print_value(v, true, s);
  return s;
}
inline std::string princ_text(const Value& v) {
  std::string s;
  print_value(v, false, s);
  return s;
}

/// A real with 6 significant digits; a whole number keeps ".0" (3.0, 1.0e+06).
std::string format_real(double v);

}  // namespace lisp
