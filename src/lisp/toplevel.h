// The top level: one form at a time with a fresh error state, echo of values, and loading files.
#pragma once

#include <string>
#include <string_view>

#include "lisp/interp.h"

namespace lisp {

/// The outcome of one top-level form.
struct Outcome {
  bool ok = false;
  Value value;
  std::string error;     // when !ok and not an exit
  bool handled = false;  // a user *error* has seen the error
  bool exit = false;     // (quit) or (exit): the program ends with in.exit_code()
};

/// Evaluates `form` as the command line does.
Outcome eval_top(Interp& in, const Value& form);

/// Writes a value as the command line echoes it: its prin1 form on a line of its own, nothing
/// for the null symbol.
void echo_value(Interp& in, const Value& v);

/// Reports the error of `o` ("; error: MESSAGE") unless a user *error* has handled it.
void report_error(Interp& in, const Outcome& o, bool on_stdout);

enum class RunStatus { Ok, Error, Exit };

/// Reads and evaluates every form of `text` in order, echoing each value if `echo`; stops at the
/// first error (reported on standard error) or exit.
RunStatus run_text(Interp& in, std::string_view text, bool echo);

/// (load path): evaluates every form of the file; `out` is the value of the last. The name is
/// tried as given, then with ".lsp" added when it has no extension. False with `missing` set
/// when no such file can be read; false after in.fail for an error inside it.
bool load_file(Interp& in, const std::string& path, Value& out, bool& missing);

}  // namespace lisp
