// Argument checks and structural equality.
#include <cmath>
#include <utility>
#include <vector>

#include "lisp/functions.h"

namespace lisp {

// Checks argument types for the builtins and special forms and compares whole structures. A check
// reports the expected predicate with the offending value and returns false, leaving its output
// untouched; equal_values takes lists apart and leaves the rest to equal_atoms.
bool want_string(Interp& in, const Value& v, const std::string*& out) {
  if (!v.is(Tag::Str)) return in.type_error("stringp", v);
  out = &v.as<String>()->text;
  return true;
}

bool want_int(Interp& in, const Value& v, int32_t& out) {
  if (!v.is(Tag::Int)) return in.type_error("fixnump", v);
  out = v.as_int();
  return true;
}

bool want_number(Interp& in, const Value& v) {
  return v.number() || in.type_error("numberp", v);
}

bool want_list(Interp& in, const Value& v) {
  return is_list(v) || in.type_error("listp", v);
}

bool want_symbol(Interp& in, const Value& v, Symbol*& out) {
  // A protected symbol is refused like a non-symbol, so callers may assign to what they get.
  if (!v.is(Tag::Sym) || v.as<Symbol>()->protect) return in.type_error("symbolp", v);
  out = v.as<Symbol>();
  return true;
}

namespace {

bool equal_atoms(const Value& a, const Value& b, double fuzz) {
  if (a.number() && b.number()) {
    // Mixed kinds compare by value, so 1 equals 1.0.
    if (a.is(Tag::Int) && b.is(Tag::Int) && fuzz == 0) return a.as_int() == b.as_int();
    return std::fabs(a.as_double() - b.as_double()) <= fuzz;
  }
  if (a.tag() != b.tag()) return false;
  if (a.is(Tag::Str)) return a.as<String>()->text == b.as<String>()->text;
  return a.same(b);
}

}  // namespace

bool equal_values(const Value& a, const Value& b, double fuzz) {
  // An explicit stack replaces recursion, so long or deep lists cannot exhaust the call stack.
  std::vector<std::pair<Value, Value>> todo;
  todo.emplace_back(a, b);
  while (!todo.empty()) {
    auto [x, y] = std::move(todo.back());
    todo.pop_back();
    if (x.is(Tag::Cons) && y.is(Tag::Cons)) {
      todo.emplace_back(cdr(x), cdr(y));
      todo.emplace_back(car(x), car(y));
    } else if (!equal_atoms(x, y, fuzz)) {
      return false;
    }
  }
  return true;
}

}  // namespace lisp
