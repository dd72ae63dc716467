// One run of karlisp: the interpreter, the start-up application, then -e, scripts, the prompt,
// piped input or the batch protocol.
#pragma once

#include "lisp/options.h"

namespace lisp {

/// Runs the session that `opts` describes; returns the exit status. Every application loaded
/// is unloaded before it returns.
int run_session(const Options& opts, const std::string& exe_folder);

}  // namespace lisp
