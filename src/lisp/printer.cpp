// prin1 and princ forms.
#include "lisp/printer.h"

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace lisp {

namespace {

// Builds the printed form of a value by appending to a caller's string. print_value() walks lists
// and leaves everything else to print_atom(), which uses escape_string() and format_real() for the
// forms that need care. With `readable` set, strings get quotes and escapes; without it, their
// text goes out as it is.
void escape_string(const std::string& s, std::string& out) {
  out += '"';
  for (unsigned char c : s) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case 27:
        out += "\\e";
        break;
      default:
        // Three octal digits at all times, so byte 7 gives \007 and a digit that follows in the
        // text stays separate. Bytes from 128 up pass unchanged.
        if (c < 32 || c == 127) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\%03o", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

void print_atom(const Value& v, bool readable, std::string& out) {
  switch (v.tag()) {
    case Tag::Nil:
      out += "nil";
      break;
    case Tag::Int:
      out += std::to_string(v.as_int());
      break;
    case Tag::Real:
      out += format_real(v.as_real());
      break;
    case Tag::Str:
      if (readable)
        escape_string(v.as<String>()->text, out);
      else
        out += v.as<String>()->text;
      break;
    case Tag::Sym:
      out += v.as<Symbol>()->name;
      break;
    case Tag::Subr:
      out += "#<SUBR " + v.as<Subr>()->name + ">";
      break;
    case Tag::Usubr:
      out += "#<USUBR " + v.as<Usubr>()->name + ">";
      break;
    case Tag::Exsubr:
      out += "#<EXSUBR " + v.as<Exsubr>()->name + ">";
      break;
    case Tag::File: {
      std::string name;
      // File names are quoted and escaped in both forms.
      escape_string(v.as<File>()->name, name);
      out += "#<FILE " + name + (v.as<File>()->stream ? "" : " closed") + ">";
      break;
    }
    case Tag::Cons:
      break;  // lists are printed by print_value
  }
}

}  // namespace

std::string format_real(double v) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  std::string s = buf;
  // A real must not look like an integer, so one without a point gets ".0", before the exponent if
  // there is one: 3 gives "3.0", 1e20 gives "1.0e+20", and 1234567 is already "1.23457e+06".
  if (s.find('.') != std::string::npos) return s;
  size_t e = s.find('e');
  if (e == std::string::npos) return s + ".0";
  return s.substr(0, e) + ".0" + s.substr(e);
}

void print_value(const Value& v, bool readable, std::string& out) {
  if (!v.is(Tag::Cons)) {
    print_atom(v, readable, out);
    return;
  }
  // Each open list: the rest still to print, and whether its first element is still to come.
  std::vector<std::pair<Value, bool>> open;
  out += '(';
  open.emplace_back(v, true);
  while (!open.empty()) {
    // A copy, because the entry is advanced below and emplace_back() may move the vector, while
    // `item` still refers into this cell.
    Value rest = open.back().first;
    if (rest.nil()) {
      out += ')';
      open.pop_back();
      continue;
    }
    // The tail of a dotted pair: (1 . 2) prints its 1, then finds 2 where a list would go on.
    if (!rest.is(Tag::Cons)) {
      out += " . ";
      print_atom(rest, readable, out);
      out += ')';
      open.pop_back();
      continue;
    }
    if (!open.back().second) out += ' ';
    open.back().second = false;
    // Advance before an inner list is pushed; after that, back() is the inner one.
    open.back().first = cdr(rest);
    const Value& item = car(rest);
    if (item.is(Tag::Cons)) {
      out += '(';
      open.emplace_back(item, true);
    } else {
      print_atom(item, readable, out);
    }
  }
}

}  // namespace lisp
