// In-process handler calls for tests.
#include "host/test_host.h"

#include "host/session.h"

namespace host {

CallOutcome call_handler(int (*handler)(resbuf*), const wire::Chain& args) {
  detail::Session& s = detail::session();
  CallOutcome outcome;
  if (!detail::replace_args(args)) {
    outcome.status = RTERROR;
    return outcome;
  }
  // Leftovers of an earlier call must not count as this handler's result.
  s.value.clear();
  s.value_calls = 0;
  s.print_capture = &outcome.printed;
  outcome.status = handler(s.args);
  // The outcome is local, so the session must not keep pointing at its text after the return.
  s.print_capture = nullptr;
  outcome.value = std::move(s.value);
  outcome.value_calls = s.value_calls;
  s.value.clear();
  s.value_calls = 0;
  return outcome;
}

}  // namespace host
