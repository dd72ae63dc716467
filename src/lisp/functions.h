// Helpers shared by the built-in function families: argument checks and list walking.
#pragma once

#include <string>
#include <string_view>

#include "lisp/interp.h"
#include "lisp/value.h"

namespace lisp {

/// A function value from (params body...): a defun or lambda named `name`.
bool make_lambda(Interp& in, std::string_view name, const Value& definition, Value& out);
/// `v` as a function argument: a (lambda ...) list becomes a function, anything else stays.
bool function_value(Interp& in, const Value& v, Value& out);

// Argument checks: each fails with "bad argument type: PRED VALUE" and returns false.
bool want_string(Interp& in, const Value& v, const std::string*& out);
bool want_int(Interp& in, const Value& v, int32_t& out);
bool want_number(Interp& in, const Value& v);
bool want_list(Interp& in, const Value& v);
bool want_symbol(Interp& in, const Value& v, Symbol*& out);

inline bool is_list(const Value& v) {
  return v.nil() || v.is(Tag::Cons);
}

/// Structural equality; numbers compare within `fuzz`. Works without recursion.
bool equal_values(const Value& a, const Value& b, double fuzz);

}  // namespace lisp
