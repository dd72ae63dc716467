// Strings: joining, measuring, cutting, case, and conversion to and from numbers.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "lisp/functions.h"
#include "lisp/interp.h"
#include "lisp/printer.h"
#include "lisp/wcmatch.h"

namespace lisp {

namespace {

// Implements the string builtins. Texts are reached through want_string, which hands back a
// pointer into the argument itself, so nothing is copied until a result is built. Each result goes
// to out as a new string or a number. b_rtos is the one with several stages: it checks mode and
// precision, picks a form, and leaves the text to the rtos helpers, which rely on those checks for
// their buffers and shifts.
bool b_strcat(Interp& in, Args a, Value& out) {
  std::string s;
  for (const Value& v : a) {
    const std::string* part = nullptr;
    if (!want_string(in, v, part)) return false;
    s += *part;
  }
  out = make_string(std::move(s));
  return true;
}

bool b_strlen(Interp& in, Args a, Value& out) {
  int64_t n = 0;
  for (const Value& v : a) {
    const std::string* part = nullptr;
    if (!want_string(in, v, part)) return false;
    // Counts bytes, so a character encoded in several bytes counts several times. The lengths of
    // all arguments are added: "ab" and "cde" give 5, and no argument gives 0.
    n += static_cast<int64_t>(part->size());
  }
  out = Value::integer(static_cast<int32_t>(n));
  return true;
}

// (substr string start [length]): start counts from 1.
bool b_substr(Interp& in, Args a, Value& out) {
  const std::string* s = nullptr;
  // A length of -1 means none was given. A negative length from the caller is refused below, so
  // the two cannot be confused.
  int32_t start = 0, len = -1;
  if (!want_string(in, a[0], s) || !want_int(in, a[1], start)) return false;
  if (a.size() > 2 && !want_int(in, a[2], len)) return false;
  if (start < 1) return in.fail("bad argument value: " + prin1_text(a[1]));
  if (a.size() > 2 && len < 0) return in.fail("bad argument value: " + prin1_text(a[2]));
  const size_t from = static_cast<size_t>(start) - 1;
  // std::string::substr throws when the start lies past the end, so this case gives an empty
  // string first. A length that is too large is simply cut: (substr "abcdef" 3 2) gives "cd" and
  // (substr "abc" 2 9) gives "bc".
  if (from >= s->size())
    out = make_string("");
  else
    out = make_string(s->substr(from, len < 0 ? std::string::npos : static_cast<size_t>(len)));
  return true;
}

// (strcase string [lower]): ASCII letters only, as the host does it.
bool b_strcase(Interp& in, Args a, Value& out) {
  const std::string* s = nullptr;
  if (!want_string(in, a[0], s)) return false;
  // Any second argument other than nil selects lower case.
  const bool lower = a.size() > 1 && !a[1].nil();
  std::string r = *s;
  for (char& c : r) {
    // The ranges are tested by hand, so the locale has no influence and bytes above 127 stay as
    // they are.
    if (lower && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (!lower && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  out = make_string(std::move(r));
  return true;
}

bool b_itoa(Interp& in, Args a, Value& out) {
  int32_t v = 0;
  if (!want_int(in, a[0], v)) return false;
  out = make_string(std::to_string(v));
  return true;
}

bool b_atoi(Interp& in, Args a, Value& out) {
  const std::string* s = nullptr;
  if (!want_string(in, a[0], s)) return false;
  // Leading blanks are skipped and reading stops at the first character that does not fit: "12abc"
  // gives 12 and "abc" gives 0, without an error.
  long long v = std::strtoll(s->c_str(), nullptr, 10);
  // Keeps the low 32 bits, so "4294967297" gives 1.
  out = Value::integer(static_cast<int32_t>(static_cast<uint32_t>(v)));
  return true;
}

bool b_atof(Interp& in, Args a, Value& out) {
  const std::string* s = nullptr;
  if (!want_string(in, a[0], s)) return false;
  // Text after the number is ignored, and text without a number gives 0.0.
  out = Value::real(std::strtod(s->c_str(), nullptr));
  return true;
}

bool b_chr(Interp& in, Args a, Value& out) {
  int32_t v = 0;
  if (!want_int(in, a[0], v)) return false;
  // Only the low 8 bits count: 321 gives the same "A" as 65. A result of 0 becomes an empty
  // string, not a string holding a NUL.
  const char c = static_cast<char>(v & 0xff);
  out = make_string(c ? std::string(1, c) : std::string());
  return true;
}

bool b_ascii(Interp& in, Args a, Value& out) {
  const std::string* s = nullptr;
  if (!want_string(in, a[0], s)) return false;
  // Going through unsigned char keeps bytes above 127 positive: 0xE9 gives 233 even where char is
  // signed.
  out = Value::integer(s->empty() ? 0 : static_cast<unsigned char>((*s)[0]));
  return true;
}

// Scientific form with a two-digit exponent at least: 1.2346E+01.
std::string rtos_scientific(double v, int precision) {
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.*E", precision, v);
  return buf;
}

std::string rtos_decimal(double v, int precision) {
  // The largest double has 309 digits before the point, so with a sign, the point and 15 places it
  // still fits.
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.*f", precision, v);
  std::string s = buf;
  // Text made only of these characters is a zero after rounding: -0.001 with 2 places prints as
  // -0.00 and loses its sign here.
  if (s.find_first_not_of("-0.") == std::string::npos && s[0] == '-') s.erase(0, 1);  // no -0.00
  return s;
}

// A whole number and a fraction in steps of 1/2^precision, reduced: "17 1/2", "3/4", "2".
std::string rtos_fraction(double v, int precision) {
  // Finer steps than 1/256 are not used: a precision above 8 counts as 8.
  const long long denominator = 1LL << std::min(precision, 8);
  // Rounding to whole steps first lets a carry reach the whole part: with sixteenths, 2.99 is 48
  // steps, so it prints as "3". 17.5 is 280 steps, which is 17 and 8/16.
  long long steps = std::llround(v * static_cast<double>(denominator));
  long long whole = steps / denominator, num = steps % denominator, den = denominator;
  // The denominator is a power of two, so halving is all the reduction needed: 8/16 becomes 1/2.
  while (num && num % 2 == 0) {
    num /= 2;
    den /= 2;
  }
  if (!num) return std::to_string(whole);
  const std::string fraction = std::to_string(num) + "/" + std::to_string(den);
  return whole ? std::to_string(whole) + " " + fraction : fraction;
}

// Feet and inches: mode 3 with decimal inches (1'-5.50"), mode 4 with fractional ones (1'-5 1/2").
std::string rtos_feet(double v, int mode, int precision) {
  // The sign is set aside and the rest works on the magnitude: -17.5 splits into 1 foot and 5.5
  // inches, with one minus sign in front.
  const std::string sign = v < 0 ? "-" : "";
  double inches_total = std::fabs(v);
  long long feet = static_cast<long long>(inches_total / 12);
  double inches = inches_total - 12.0 * static_cast<double>(feet);
  std::string text = mode == 3 ? rtos_decimal(inches, precision) : rtos_fraction(inches, precision);
  // The check reads the rounded text: 11.999 with 2 places prints as 12.00 and so becomes
  // 1'-0.00". For "11 15/16" atof stops at 11, which is enough, since a carry shows as a plain
  // "12".
  if (std::atof(text.c_str()) >= 12.0) {  // rounding reached the next foot
    ++feet;
    text = mode == 3 ? rtos_decimal(0, precision) : "0";
  }
  return sign + std::to_string(feet) + "'-" + text + "\"";
}

// (rtos number [mode [precision]]): mode 1 scientific, 2 decimal (the default), 3 engineering,
// 4 architectural, 5 fractional; precision 4 places (for 4 and 5: sixteenths).
bool b_rtos(Interp& in, Args a, Value& out) {
  int32_t mode = 2, precision = 4;
  if (!want_number(in, a[0])) return false;
  if (a.size() > 1 && !want_int(in, a[1], mode)) return false;
  if (a.size() > 2 && !want_int(in, a[2], precision)) return false;
  // The defaults pass both range checks, so a[1] and a[2] are read for a message only when the
  // caller supplied them.
  if (mode < 1 || mode > 5) return in.fail("bad argument value: " + prin1_text(a[1]));
  if (precision < 0 || precision > 15) return in.fail("bad argument value: " + prin1_text(a[2]));
  // The size test that follows is written as a negation so that NaN fails it too. Just under 1e15
  // the finest steps number about 2.56e17, which fits in a long long.
  const double v = a[0].as_double();
  // Feet, inches and fractions need whole numbers that fit; beyond them the decimal form.
  if (mode > 2 && !(std::fabs(v) < 1e15)) mode = 2;
  std::string text;
  switch (mode) {
    case 1:
      text = rtos_scientific(v, precision);
      break;
    case 2:
      text = rtos_decimal(v, precision);
      break;
    case 5:
      // Works on the magnitude so that the sign appears once; -1.5 passed directly would give "-1
      // -1/2".
      text = (v < 0 ? "-" : "") + rtos_fraction(std::fabs(v), precision);
      break;
    default:
      text = rtos_feet(v, mode, precision);
  }
  out = make_string(std::move(text));
  return true;
}

// (wcmatch string pattern)
bool b_wcmatch(Interp& in, Args a, Value& out) {
  const std::string *text = nullptr, *pattern = nullptr;
  if (!want_string(in, a[0], text) || !want_string(in, a[1], pattern)) return false;
  out = in.truth(wild_match(*text, *pattern));
  return true;
}

const BuiltinDef kStringBuiltins[] = {
    {"strcat", b_strcat, 0, -1},  {"strlen", b_strlen, 0, -1},  {"substr", b_substr, 2, 3},
    {"strcase", b_strcase, 1, 2}, {"itoa", b_itoa, 1, 1},       {"atoi", b_atoi, 1, 1},
    {"atof", b_atof, 1, 1},       {"chr", b_chr, 1, 1},         {"ascii", b_ascii, 1, 1},
    {"rtos", b_rtos, 1, 3},       {"wcmatch", b_wcmatch, 2, 2},
};

}  // namespace

void install_string_builtins(Interp& in) {
  in.define(kStringBuiltins);
}

}  // namespace lisp
