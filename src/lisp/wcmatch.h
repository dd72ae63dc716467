// The LISP wild-card match (wcmatch): # a digit, @ a letter, . a character that is neither,
// * any run, ? any character, [..] one of a set ([~..] none of it, a-z a range), ~ at the start
// negates, a comma separates alternatives, ` takes the next character as it is.
#pragma once

#include <string_view>

namespace lisp {

/// True when `text` matches one of the alternatives of `pattern` (case-sensitive).
bool wild_match(std::string_view text, std::string_view pattern);

}  // namespace lisp
