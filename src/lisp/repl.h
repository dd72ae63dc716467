// The Command: prompt (line editing and history) and reading forms from a pipe.
#pragma once

#include "lisp/interp.h"

namespace lisp {

/// The interactive prompt on a terminal: "Command: ", continuation lines for an unfinished form,
/// Ctrl-C cancels the input or the evaluation, Ctrl-D or (quit) ends. Returns the exit status.
int run_prompt(Interp& in);

/// Forms read from standard input that is not a terminal, each value echoed; an error is
/// reported and reading goes on. Returns 1 if any form ended in an error, else 0 (or the
/// status of an exit).
int run_piped(Interp& in);

}  // namespace lisp
