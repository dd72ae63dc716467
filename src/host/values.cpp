// The value-setting calls and ads_printf.
#include <cstdarg>
#include <cstdio>

#include "host/session.h"

namespace host::detail {

void set_value(wire::Chain value) {
  Session& s = session();
  s.value = std::move(value);
  // A later value replaces an earlier one but the count still grows, so a handler that sets two
  // shows up as 2.
  ++s.value_calls;
}

std::string format_text(const char* format, va_list ap) {
  va_list again;
  // Formatting uses up ap, so the copy for the second pass is made before the first one measures
  // the length.
  va_copy(again, ap);
  int n = std::vsnprintf(nullptr, 0, format, ap);
  std::string text;
  if (n > 0) {
    // One extra byte holds the terminator vsnprintf writes: for "abc" n is 3, the buffer 4, and
    // the text is cut back to 3.
    text.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    text.resize(static_cast<size_t>(n));
  }
  va_end(again);
  return text;
}

}  // namespace host::detail

using host::detail::set_value;
using wire::Node;
using wire::Type;

// A null text is no text at all: nil.
int ads_retstr(const char* s) {
  set_value(s ? wire::Chain{Node::str(s)} : wire::Chain{Node::of(Type::Nil)});
  return RTNORM;
}

// The chain becomes one LISP list: its nodes between a list begin and a list end.
int ads_retlist(const resbuf* rb) {
  if (!rb) {
    set_value({Node::of(Type::Nil)});
    return RTNORM;
  }
  wire::Chain list;
  if (!host::detail::chain_of(rb, list)) {
    // The request still gets one value, nil, when a node type is unknown.
    set_value({Node::of(Type::Nil)});
    return RTERROR;
  }
  list.insert(list.begin(), Node::of(Type::ListBegin));
  list.push_back(Node::of(Type::ListEnd));
  set_value(std::move(list));
  return RTNORM;
}

int ads_rett() {
  set_value({Node::of(Type::T)});
  return RTNORM;
}

int ads_retnil() {
  set_value({Node::of(Type::Nil)});
  return RTNORM;
}

int ads_retint(int v) {
  // Only the low 16 bits are kept: 40000 becomes -25536.
  set_value({Node::shrt(static_cast<int16_t>(v))});
  return RTNORM;
}

int ads_retreal(double v) {
  set_value({Node::rl(v)});
  return RTNORM;
}

int ads_retvoid() {
  set_value({Node::of(Type::Void)});
  return RTNORM;
}

int ads_printf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string text = host::detail::format_text(format, ap);
  va_end(ap);
  host::detail::emit_print(std::move(text));
  return RTNORM;
}
