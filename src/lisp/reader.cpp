// Reading forms from text.
#include "lisp/reader.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

namespace lisp {

namespace {

// Turns text into values by recursive descent, with pos_ as the one cursor into the text. read
// clears the state of the call before and skips blanks; form then picks list, string, quote or
// atom from a single character, and list calls form again for its items. Each step answers Ok,
// Incomplete or Error, and anything but Ok is passed back up to read. Incomplete means that more
// text could finish the form, so read then moves pos_ back to where it began.
bool blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool delimiter(char c) {
  return blank(c) || c == '(' || c == ')' || c == '\'' || c == '"' || c == ';';
}
bool digit(char c) {
  return c >= '0' && c <= '9';
}

// [+-]digits, optional .digits, optional exponent; at least one digit before the exponent.
bool number_shape(std::string_view t, bool& integral) {
  size_t i = 0, digits = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  while (i < t.size() && digit(t[i])) ++i, ++digits;
  // Holds only when an optional sign and digits fill the token: 12 is integral, while 12. and 12e3
  // have the shape of a real.
  integral = i == t.size() && digits > 0;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && digit(t[i])) ++i, ++digits;
  }
  // A lone + or - has no digits, so it is no number and atom makes it a symbol.
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    size_t exp_digits = 0;
    while (i < t.size() && digit(t[i])) ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  // Leftover characters reject the token: 1+ stops at the plus sign and becomes a symbol.
  return i == t.size();
}

}  // namespace

bool parse_number(std::string_view token, Value& out) {
  bool integral = false;
  if (!number_shape(token, integral)) return false;
  // strtoll and strtod need a terminating zero, which a view into the text does not have.
  const std::string text(token);
  if (integral) {
    // strtoll sets errno on overflow but does not reset it on success, so an old value would spoil
    // the test below.
    errno = 0;
    long long v = std::strtoll(text.c_str(), nullptr, 10);
    // 2147483647 stays an integer; 2147483648 is one too large and falls through to strtod.
    if (errno == 0 && v >= std::numeric_limits<int32_t>::min() &&
        v <= std::numeric_limits<int32_t>::max()) {
      out = Value::integer(static_cast<int32_t>(v));
      return true;
    }
  }
  out = Value::real(std::strtod(text.c_str(), nullptr));
  return true;
}

int Reader::line_of(size_t at) const {
  int line = 1;
  for (size_t i = 0; i < at && i < text_.size(); ++i) line += text_[i] == '\n';
  return line;
}

int Reader::column_of(size_t at) const {
  // The search starts before `at`, so a newline at `at` belongs to the line it ends. In "ab\ncd"
  // the d is at offset 4 and the newline at 2, which gives column 2.
  size_t start = text_.rfind('\n', at == 0 ? 0 : at - 1);
  if (at == 0 || start == std::string_view::npos) return static_cast<int>(at) + 1;
  return static_cast<int>(at - start);
}

Reader::Step Reader::fail(const char* message, size_t at) {
  error_ = std::string(message) + " (line " + std::to_string(line_of(at)) + ", column " +
           std::to_string(column_of(at)) + ")";
  return Step::Error;
}

Reader::Step Reader::skip_blank() {
  while (pos_ < text_.size()) {
    char c = text_[pos_];
    if (blank(c)) {
      ++pos_;
    } else if (c == ';' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '|') {
      // Searching past the opening pair keeps ;|; from closing itself with a shared bar.
      size_t end = text_.find("|;", pos_ + 2);
      if (end == std::string_view::npos) {
        unfinished("malformed comment on input", pos_);
        return Step::Incomplete;
      }
      pos_ = end + 2;
    } else if (c == ';') {
      size_t end = text_.find('\n', pos_);
      pos_ = end == std::string_view::npos ? text_.size() : end + 1;
    } else {
      return Step::Ok;
    }
  }
  return Step::Ok;
}

void Reader::unfinished(const char* message, size_t at) {
  // An unfinished string or comment is named; else the outermost unfinished list, the form that
  // wants its closing parenthesis.
  const bool list = std::string_view(message).starts_with("malformed list");
  // For "(a (b" the inner list records column 4 first, then the outer one replaces it with column
  // 1. A string or comment recorded earlier stays.
  if (!unfinished_.empty() && !(list && unfinished_.starts_with("malformed list"))) return;
  unfinished_ = message;
  unfinished_ +=
      " (line " + std::to_string(line_of(at)) + ", column " + std::to_string(column_of(at)) + ")";
}

ReadStatus Reader::read(Value& out, std::string& error) {
  open_lists_ = 0;
  in_string_ = false;
  unfinished_.clear();
  const size_t start = pos_;
  Step s = skip_blank();
  if (s == Step::Ok && pos_ >= text_.size()) return ReadStatus::End;
  if (s == Step::Ok) s = form(out, 0);
  if (s == Step::Ok) return ReadStatus::Ok;
  if (s == Step::Incomplete) {
    // offset() then gives the end of the last complete form, so a caller can drop what was read
    // and retry the rest with more text added.
    pos_ = start;
    return ReadStatus::Incomplete;
  }
  error = error_;
  return ReadStatus::Error;
}

Reader::Step Reader::form(Value& out, int depth) {
  if (pos_ >= text_.size()) return Step::Incomplete;
  const char c = text_[pos_];
  if (c == '(') {
    // A nested list costs a form and a list call on the C++ stack, so a parenthesis at this depth
    // is refused. Quotes around it count towards the depth too.
    if (depth >= kMaxDepth) return fail("nesting too deep on input", pos_);
    const size_t open_at = pos_++;
    Step s = list(out, depth + 1);
    if (s == Step::Incomplete) unfinished("malformed list on input", open_at);
    return s;
  }
  if (c == ')') return fail("extra right paren on input", pos_);
  if (c == '"') return string(out);
  if (c == '\'') {
    ++pos_;
    Step s = skip_blank();
    if (s != Step::Ok) return s;
    // Nothing follows the quote yet: its own position is recorded, and the form call below returns
    // Incomplete. An enclosing list later puts its own position in place of this one.
    if (pos_ >= text_.size()) unfinished("malformed list on input", pos_ - 1);
    if (pos_ < text_.size() && text_[pos_] == ')') return fail("misplaced quote on input", pos_);
    Value quoted;
    s = form(quoted, depth + 1);
    if (s != Step::Ok) return s;
    out = cons(Value(symbols_.intern("QUOTE")), cons(std::move(quoted), Value()));
    return Step::Ok;
  }
  return atom(out);
}

Reader::Step Reader::list(Value& out, int depth) {
  ListBuilder items;
  bool any = false, dotted = false, after_dot = false;
  // Undone only at the closing parenthesis, so after Incomplete the count is the number of lists
  // still open: 2 for "(a (b".
  ++open_lists_;
  for (;;) {
    Step s = skip_blank();
    if (s != Step::Ok) return s;
    if (pos_ >= text_.size()) return Step::Incomplete;
    const char c = text_[pos_];
    if (c == ')') {
      if (dotted && !after_dot) return fail("misplaced dot on input", pos_);
      ++pos_;
      --open_lists_;
      out = items.take();
      return Step::Ok;
    }
    // Once the value after the dot is read, only a closing parenthesis may follow: (a . b c) fails
    // at c.
    if (after_dot) return fail("misplaced dot on input", pos_);
    // The dot stands alone only before a delimiter or the end of the text; in (a .5) it starts a
    // number and goes on to atom.
    if (c == '.' && (pos_ + 1 >= text_.size() || delimiter(text_[pos_ + 1]))) {
      if (!any || dotted) return fail("misplaced dot on input", pos_);
      dotted = true;
      ++pos_;
      continue;
    }
    Value item;
    s = form(item, depth);
    if (s != Step::Ok) return s;
    if (dotted) {
      items.tail(std::move(item));
      after_dot = true;
    } else {
      items.add(std::move(item));
      any = true;
    }
  }
}

Reader::Step Reader::string(Value& out) {
  std::string s;
  const size_t open_at = pos_++;
  // Stays set when the text runs out, which is how in_string() can tell the caller that a quote is
  // open.
  in_string_ = true;
  while (pos_ < text_.size()) {
    char c = text_[pos_++];
    if (c == '"') {
      in_string_ = false;
      out = make_string(std::move(s));
      return Step::Ok;
    }
    if (c != '\\') {
      s += c;
      continue;
    }
    // A backslash at the very end waits for its character, so the string is unfinished.
    if (pos_ >= text_.size()) break;
    c = text_[pos_++];
    switch (c) {
      case 'n':
        s += '\n';
        break;
      case 'r':
        s += '\r';
        break;
      case 't':
        s += '\t';
        break;
      case 'e':
        s += '\x1b';
        break;
      default:
        if (c >= '0' && c <= '7') {
          int v = c - '0';
          // Takes at most two more octal digits: \101 gives 1, 8, then 65, the letter A, and a
          // fourth digit would be plain text. The mask below cuts \777, which is 511, to 255.
          for (int k = 0; k < 2 && pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '7';
               ++k)
            v = v * 8 + (text_[pos_++] - '0');
          s += static_cast<char>(v & 0xff);
        } else {
          s += c;  // \\ and \" and any other character stand for themselves
        }
    }
  }
  unfinished("malformed string on input", open_at);
  return Step::Incomplete;
}

Reader::Step Reader::atom(Value& out) {
  const size_t start = pos_;
  while (pos_ < text_.size() && !delimiter(text_[pos_])) ++pos_;
  std::string_view token = text_.substr(start, pos_ - start);
  if (token.empty()) return fail("unexpected character on input", start);  // never loop in place
  if (token == ".") return fail("misplaced dot on input", start);
  if (parse_number(token, out)) return Step::Ok;
  std::string name = upper(token);
  // NIL gives the same empty value as (), not a symbol of that name.
  if (name == "NIL")
    out = Value();
  else
    out = Value(symbols_.intern(name));
  return Step::Ok;
}

}  // namespace lisp
