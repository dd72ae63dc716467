// The text screen: standard output with the column it has reached, or a capture of it.
#pragma once

#include <string>
#include <string_view>

namespace lisp {

class Output {
 public:
  /// Writes `text` (to standard output, or to the capture while one runs).
  void write(std::string_view text);
  /// True when nothing has been written since the last line end.
  bool at_line_start() const { return at_line_start_; }
  /// Starts a new line unless the current one is empty.
  void fresh_line();
  /// Something else (the terminal's echo of a typed line) has ended the line.
  void mark_line_start() { at_line_start_ = true; }
  void flush();
  /// While capturing, text is kept instead of written; take_capture() hands it over.
  void start_capture();
  std::string take_capture();
  bool capturing() const { return capturing_; }

  /// "; error: MESSAGE" on a line of its own: on standard output at the prompt, else on
  /// standard error (standard output is flushed first, so the two stay in order).
  void error_line(std::string_view message, bool on_stdout);

 private:
  bool at_line_start_ = true;
  bool capturing_ = false;
  std::string capture_;
};

}  // namespace lisp
