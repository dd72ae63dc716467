// Internal to the host interface: the state of the current request and where its output goes.
// The ads_* calls work the same over the link (karven) and in process (handler tests): only the
// destination of printed text differs, and that is decided here.
#pragma once

#include <cstdarg>
#include <string>

#include "host/ads.h"
#include "link/wire.h"

namespace host::detail {

struct Session {
  int link_fd = -1;                 // the application's end of the link; -1 without one
  bool link_broken = false;         // a link error happened: every later exchange fails
  int16_t function_code = -1;       // of the current function request
  resbuf* args = nullptr;           // the current argument list, owned here
  wire::Chain value;                // what the last ads_ret* of the request set; empty for none
  int value_calls = 0;              // how many ads_ret* calls the request made
  std::string* print_capture = nullptr;  // set during an in-process call: printed text goes here
};

/// The process's one session.
Session& session();

/// Makes `args` the current argument list: the previous one is freed first. Null for no
/// arguments. False (no list current) when memory runs out.
bool replace_args(const wire::Chain& args);

/// Frees the current argument list (next function request, unload).
void drop_args();

/// The value chain of `rb` as the wire carries it; false for a node type the link does not know.
bool chain_of(const resbuf* rb, wire::Chain& out);

/// Sets the value of the current request (each ads_ret* call).
void set_value(wire::Chain value);

/// The text of `format` with the arguments of `ap` (vsnprintf); empty for a bad format.
std::string format_text(const char* format, va_list ap);

/// Sends the printed text of one ads_printf call where it belongs.
void emit_print(std::string text);

}  // namespace host::detail
