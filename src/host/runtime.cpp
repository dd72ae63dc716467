// The application runtime: its name and its message print. The process has no window, so a
// message box is its caption and text on standard error.
#include "host/runtime.h"

#include "host/session.h"

#include <cstdio>
#include <string>

namespace host {

const char* app_name() { return "KARVEN"; }

void message_box(const char* caption, const char* text) {
  std::string line = std::string(caption) + ": " + text;
  if (line.empty() || line.back() != '\n') line.push_back('\n');
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

void message_print(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  const std::string text = detail::format_text(format, ap);
  va_end(ap);
  const std::string caption = std::string(app_name()) + " Message";
  message_box(caption.c_str(), text.c_str());
}

}  // namespace host
