// The reader: text to values. Integers that do not fit 32 bits become reals; symbols are upper
// case; strings take \\ \" \e \n \r \t and \nnn (octal) escapes; ; and ;| ... |; are comments.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "lisp/value.h"

namespace lisp {

enum class ReadStatus {
  Ok,          // a form was read
  End,         // only blanks and comments remained
  Incomplete,  // the text ends inside a form, a string or a comment
  Error,       // the text cannot be read; `error` names the line and column
};

class Reader {
 public:
  Reader(SymbolTable& symbols, std::string_view text) : symbols_(symbols), text_(text) {}

  /// Reads the next form. After Incomplete or Error the reader stays where it stopped.
  ReadStatus read(Value& out, std::string& error);
  /// Offset just past the last form read.
  size_t offset() const { return pos_; }
  /// At Incomplete: how many lists were open, and whether a string was.
  int open_lists() const { return open_lists_; }
  bool in_string() const { return in_string_; }
  /// At Incomplete: the error that the text is when no more will come ("malformed list on
  /// input (line 1, column 1)").
  const std::string& unfinished_error() const { return unfinished_; }

  /// Nesting of lists beyond which the reader refuses the text.
  static constexpr int kMaxDepth = 10000;

 private:
  enum class Step { Ok, Incomplete, Error };
  Step form(Value& out, int depth);
  Step list(Value& out, int depth);
  void unfinished(const char* message, size_t at);
  Step string(Value& out);
  Step atom(Value& out);
  /// Skips blanks and comments; Incomplete inside an unfinished block comment.
  Step skip_blank();
  Step fail(const char* message, size_t at);
  int line_of(size_t at) const;
  int column_of(size_t at) const;

  SymbolTable& symbols_;
  std::string_view text_;
  size_t pos_ = 0;
  int open_lists_ = 0;
  bool in_string_ = false;
  std::string error_;
  std::string unfinished_;
};

/// Parses a number token as the reader does: true with `out` an integer or a real.
bool parse_number(std::string_view token, Value& out);

}  // namespace lisp
