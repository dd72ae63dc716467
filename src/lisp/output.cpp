// The text screen.
#include "lisp/output.h"

#include <cstdio>

namespace lisp {

// Sends text to standard output or, between start_capture() and take_capture(), to a string. Both
// routes update at_line_start_ from the last character written, and fresh_line() relies on it.
// Empty text returns early, as it has no last character.
void Output::write(std::string_view text) {
  if (text.empty()) return;
  if (capturing_)
    capture_.append(text);
  else
    std::fwrite(text.data(), 1, text.size(), stdout);
  at_line_start_ = text.back() == '\n';
}

void Output::fresh_line() {
  if (!at_line_start_) write("\n");
}

void Output::flush() {
  std::fflush(stdout);
}

void Output::start_capture() {
  capturing_ = true;
  capture_.clear();
}

std::string Output::take_capture() {
  capturing_ = false;
  std::string text;
  text.swap(capture_);
  return text;
}

void Output::error_line(std::string_view message, bool on_stdout) {
  std::string line = "; error: ";
  line.append(message);
  line += '\n';
  // While capturing, errors join the captured text whatever on_stdout says.
  if (on_stdout || capturing_) {
    fresh_line();
    write(line);
    return;
  }
  std::fflush(stdout);
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace lisp
