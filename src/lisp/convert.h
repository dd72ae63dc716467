// LISP values to and from the result chains that cross an application's link.
#pragma once

#include <string>

#include "link/wire.h"
#include "lisp/value.h"

namespace lisp {

/// Appends `v` as an argument: integers in 16 bits as Short, others Long, reals, strings (cut
/// at a NUL, as a C string ends there), nil, T, and lists between ListBegin and ListEnd with
/// DotEnd before the cdr of a dotted list. False with `error` for a value the link cannot
/// carry (a symbol other than T, a function) or a structure nested too deep.
bool append_argument(const Value& v, wire::Chain& chain, std::string& error);

/// The value a RESULT chain carries: none is nil, Void is the null symbol, one node or one
/// list is the value. False with `error` for an unbalanced list or trailing nodes.
bool value_of_chain(SymbolTable& symbols, const wire::Chain& chain, Value& out, std::string& error);

/// The chain in the short form the trace shows: (STR "A.DWG") (SHORT 3) ...
std::string describe_chain(const wire::Chain& chain);

}  // namespace lisp
