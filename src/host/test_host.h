// In-process driving of handlers, for tests: a call made as the request loop makes it, with the
// value and the printed text read back. Not reachable from outside input in the shipped program.
#pragma once

#include <string>

#include "host/ads.h"
#include "link/wire.h"

namespace host {

/// What one handler call left behind.
struct CallOutcome {
  int status = 0;            // the handler's return value
  int value_calls = 0;       // how many ads_ret* calls it made (the contract is exactly one)
  wire::Chain value;         // the value it set; a single Nil node for nil
  std::string printed;       // the concatenated text of its ads_printf calls
  bool is_nil() const { return value.size() == 1 && value[0].type == wire::Type::Nil; }
};

/// Makes `args` the current argument list (owned by the host interface, so ads_relrb refuses it),
/// calls `handler` with it and collects the outcome. The argument list is freed at the next call.
CallOutcome call_handler(int (*handler)(resbuf*), const wire::Chain& args);

/// Makes the `nth` (1-based) ads_newrb or ads_buildlist from now on fail as if memory ran out;
/// 0 turns the fault off. Both calls count towards `nth`.
void fail_result_buffer(int nth);

/// Number of result-buffer nodes currently allocated by ads_newrb/ads_buildlist and not released
/// (the current argument list excluded).
long live_result_buffers();

/// Makes `fd` the application's end of the link, as ads_init does with KARVEN_LINK_FD, so a test
/// can run ads_link and ads_defun in process over a socketpair; -1 detaches. Clears a link error.
void attach_link(int fd);

}  // namespace host
