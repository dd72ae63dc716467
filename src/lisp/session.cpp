// A session of karlisp.
#include "lisp/session.h"

#include <unistd.h>

#include "lisp/apps.h"
#include "lisp/batch.h"
#include "lisp/interp.h"
#include "lisp/repl.h"
#include "lisp/toplevel.h"

namespace lisp {

namespace {

// -e expressions, then the scripts, each loaded as (load FILE) would; an error stops the rest.
int run_scripts(Interp& in, const Options& opts) {
  // Expressions echo their values, while a script's result is not printed. The first error ends
  // the run with status 1.
  for (const std::string& expr : opts.exprs) {
    RunStatus s = run_text(in, expr, true);
    if (s == RunStatus::Error) return 1;
    if (s == RunStatus::Exit) return in.exit_code();
  }
  for (const std::string& file : opts.files) {
    // Building the call as a list, not as text, means that quotes and backslashes in the path need
    // no escaping.
    Value form = cons(Value(in.intern("load")), cons(make_string(file), Value()));
    Outcome o = eval_top(in, form);
    if (o.exit) return in.exit_code();
    if (!o.ok) {
      report_error(in, o, false);
      return 1;
    }
  }
  return 0;
}

}  // namespace

// Sets up the interpreter, tries to load the start-up application, then runs exactly one mode:
// batch comes first, then expressions and scripts, then the prompt or piped input.
int run_session(const Options& opts, const std::string& exe_folder) {
  Output out;
  Interp in(out);
  Apps& apps = in.apps();
  apps.set_search_path(opts.app_path.empty() ? std::vector<std::string>{exe_folder}
                                             : opts.app_path);
  apps.set_trace(opts.trace);
  apps.set_child_stdout_to_stderr(opts.batch_protocol);
  if (opts.batch_protocol) {
    // Capture starts before the application loads, so output written during the load is handed to
    // run_batch below.
    out.start_capture();
    in.set_keyboard(false);
  }
  // A failed load is reported but does not end the session; scripts and piped input turn a status
  // of 0 into 1 for it.
  bool start_failed = false;
  if (!opts.no_app) {
    std::string why;
    if (!apps.load(in, "karven", why)) {
      Outcome o;
      o.error = why;
      report_error(in, o, false);
      start_failed = true;
    }
  }
  int status = 0;
  if (opts.batch_protocol) {
    status = run_batch(in, out.take_capture());
  } else if (!opts.exprs.empty() || !opts.files.empty()) {
    status = run_scripts(in, opts);
    if (start_failed && status == 0) status = 1;
  } else if (isatty(STDIN_FILENO)) {
    status = run_prompt(in);
  } else {
    status = run_piped(in);
    if (start_failed && status == 0) status = 1;
  }
  // Unloading needs the live interpreter, and the flush comes after it so that output written
  // meanwhile still gets out.
  apps.unload_all(in);
  out.flush();
  return status;
}

}  // namespace lisp
