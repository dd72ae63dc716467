// Numbers: arithmetic (32-bit integers wrap, as the host's do), comparison, conversion.
#include <cmath>
#include <cstdint>
#include <numbers>

#include "lisp/functions.h"
#include "lisp/interp.h"
#include "lisp/printer.h"

namespace lisp {

namespace {

// Implements the number builtins: each checks its arguments, writes its result to out and returns
// true, or returns false once the interpreter has been given an error. The variadic functions hand
// over to shared loops such as fold, extreme, bits and chain_compare, with an enum or flag naming
// the operation. Integers stay 32-bit unless a real takes part. The table at the end holds the
// lowest and highest argument count for each name, with -1 for no upper limit; functions of fixed
// arity such as b_abs index their arguments directly and rely on those counts.
int32_t wrap(int64_t v) {
  return static_cast<int32_t>(static_cast<uint32_t>(v));
}

// Stops at the first argument that is not a number. any_real is reset here, so callers can pass a
// variable in any state.
bool all_numbers(Interp& in, Args a, bool& any_real) {
  any_real = false;
  for (const Value& v : a) {
    if (!want_number(in, v)) return false;
    any_real = any_real || v.is(Tag::Real);
  }
  return true;
}

enum class Op { Add, Sub, Mul, Div };

// The kind of arithmetic is settled before the first step: one real anywhere makes the whole
// computation real. (/ 7 2 2.0) goes 7.0, 3.5, 1.75, where an integer first step would have led to
// 1.5.
bool fold(Interp& in, Args a, Op op, Value& out) {
  bool real = false;
  if (!all_numbers(in, a, real)) return false;
  // With no arguments the product is 1 and the other operations give 0. A single argument passes
  // through the loops below unchanged, except for subtraction, which negates it.
  if (a.empty()) {
    out = Value::integer(op == Op::Mul ? 1 : 0);
    return true;
  }
  if (a.size() == 1 && op == Op::Sub) {
    // Negating in 64 bits avoids signed overflow: -2147483648 becomes 2147483648, which wraps back
    // to -2147483648.
    out = real ? Value::real(-a[0].as_double()) : Value::integer(wrap(-int64_t{a[0].as_int()}));
    return true;
  }
  if (real) {
    double acc = a[0].as_double();
    for (size_t i = 1; i < a.size(); ++i) {
      double x = a[i].as_double();
      if (op == Op::Div && x == 0) return in.fail("divide by zero");
      acc = op == Op::Add ? acc + x : op == Op::Sub ? acc - x : op == Op::Mul ? acc * x : acc / x;
    }
    out = Value::real(acc);
    return true;
  }
  int32_t acc = a[0].as_int();
  for (size_t i = 1; i < a.size(); ++i) {
    // The 64-bit operand widens every step, so a sum or product of two 32-bit values cannot
    // overflow before wrap cuts it: 2147483647 + 1 gives -2147483648.
    int64_t x = a[i].as_int();
    if (op == Op::Div && x == 0) return in.fail("divide by zero");
    // Integer division drops the fraction, so (/ 7 2) is 3. It is also widened, because
    // -2147483648 / -1 does not fit in 32 bits.
    acc = op == Op::Add   ? wrap(acc + x)
          : op == Op::Sub ? wrap(acc - x)
          : op == Op::Mul ? wrap(acc * x)
                          : wrap(int64_t{acc} / x);
  }
  out = Value::integer(acc);
  return true;
}

bool b_add(Interp& in, Args a, Value& out) {
  return fold(in, a, Op::Add, out);
}
bool b_sub(Interp& in, Args a, Value& out) {
  return fold(in, a, Op::Sub, out);
}
bool b_mul(Interp& in, Args a, Value& out) {
  return fold(in, a, Op::Mul, out);
}
bool b_div(Interp& in, Args a, Value& out) {
  return fold(in, a, Op::Div, out);
}

// An integer stays an integer and wraps at the edge; a real keeps its fraction.
bool step_by(Interp& in, const Value& v, int d, Value& out) {
  if (!want_number(in, v)) return false;
  out =
      v.is(Tag::Int) ? Value::integer(wrap(int64_t{v.as_int()} + d)) : Value::real(v.as_real() + d);
  return true;
}
bool b_inc(Interp& in, Args a, Value& out) {
  return step_by(in, a[0], 1, out);
}
bool b_dec(Interp& in, Args a, Value& out) {
  return step_by(in, a[0], -1, out);
}

// Works from left to right: (rem 29 10 4) goes 29, 9, 1. Both fmod and % take the sign of the left
// operand, so (rem -7 3) is -1.
bool b_rem(Interp& in, Args a, Value& out) {
  bool real = false;
  if (!all_numbers(in, a, real)) return false;
  if (a.size() == 1) {
    out = a[0];
    return true;
  }
  Value acc = a[0];
  for (size_t i = 1; i < a.size(); ++i) {
    if (a[i].as_double() == 0) return in.fail("divide by zero");
    // An integer divisor of -1 is answered with 0 without using %, since -2147483648 % -1 is
    // undefined in C++. The remainder by -1 is 0 for any integer, so nothing is lost.
    if (real)
      acc = Value::real(std::fmod(acc.as_double(), a[i].as_double()));
    else if (a[i].as_int() == -1)
      acc = Value::integer(0);
    else
      acc = Value::integer(acc.as_int() % a[i].as_int());
  }
  out = acc;
  return true;
}

bool b_abs(Interp& in, Args a, Value& out) {
  if (!want_number(in, a[0])) return false;
  // The magnitude of -2147483648 does not fit in 32 bits, so that one value wraps back to itself.
  out = a[0].is(Tag::Int) ? Value::integer(wrap(std::llabs(a[0].as_int())))
                          : Value::real(std::fabs(a[0].as_real()));
  return true;
}

// Comparing as doubles is exact for 32-bit integers, so one comparison serves both kinds. It is
// strict, so the first of several equal arguments is kept.
bool extreme(Interp& in, Args a, bool want_max, Value& out) {
  bool real = false;
  if (!all_numbers(in, a, real)) return false;
  if (a.empty()) {
    out = Value::integer(0);
    return true;
  }
  Value best = a[0];
  for (const Value& v : a)
    if (want_max ? v.as_double() > best.as_double() : v.as_double() < best.as_double()) best = v;
  // One real argument makes the result real even when an integer wins: (max 3 2.5) gives 3.0.
  out = real ? Value::real(best.as_double()) : best;
  return true;
}
bool b_max(Interp& in, Args a, Value& out) {
  return extreme(in, a, true, out);
}
bool b_min(Interp& in, Args a, Value& out) {
  return extreme(in, a, false, out);
}

// Cuts toward zero: 2.9 gives 2 and -2.9 gives -2.
bool b_fix(Interp& in, Args a, Value& out) {
  if (!want_number(in, a[0])) return false;
  double t = std::trunc(a[0].as_double());
  // Converting a double outside the 32-bit range, or a NaN, to an integer is undefined, so such
  // values stay real. The lower test is strict because -2147483648 itself still fits.
  if (t >= 2147483648.0 || t < -2147483648.0 || std::isnan(t))
    out = Value::real(t);
  else
    out = Value::integer(static_cast<int32_t>(t));
  return true;
}

bool b_float(Interp& in, Args a, Value& out) {
  if (!want_number(in, a[0])) return false;
  out = Value::real(a[0].as_double());
  return true;
}

// Takes a plain function pointer. Callers pass captureless lambdas, which convert to it and settle
// which overload of the std function is meant.
bool real_fn(Interp& in, Args a, double (*f)(double), Value& out) {
  if (!want_number(in, a[0])) return false;
  out = Value::real(f(a[0].as_double()));
  return true;
}
bool b_sqrt(Interp& in, Args a, Value& out) {
  if (!want_number(in, a[0])) return false;
  // Refused here because sqrt would quietly return NaN. Negative zero passes, as it is not below
  // 0.
  if (a[0].as_double() < 0) return in.fail("function undefined for argument: " + prin1_text(a[0]));
  return real_fn(
      in, a, [](double x) { return std::sqrt(x); }, out);
}
bool b_sin(Interp& in, Args a, Value& out) {
  return real_fn(
      in, a, [](double x) { return std::sin(x); }, out);
}
bool b_cos(Interp& in, Args a, Value& out) {
  return real_fn(
      in, a, [](double x) { return std::cos(x); }, out);
}
bool b_exp(Interp& in, Args a, Value& out) {
  return real_fn(
      in, a, [](double x) { return std::exp(x); }, out);
}
bool b_log(Interp& in, Args a, Value& out) {
  if (!want_number(in, a[0])) return false;
  // Zero is refused as well as negative numbers, since its logarithm would be minus infinity.
  if (a[0].as_double() <= 0) return in.fail("function undefined for argument: " + prin1_text(a[0]));
  return real_fn(
      in, a, [](double x) { return std::log(x); }, out);
}

bool b_atan(Interp& in, Args a, Value& out) {
  if (!want_number(in, a[0])) return false;
  if (a.size() == 1)
    return real_fn(
        in, a, [](double x) { return std::atan(x); }, out);
  if (!want_number(in, a[1])) return false;
  // Passing both numbers lets atan2 use their signs to find the quadrant: (atan 1 -1) is about
  // 2.356, while the arctangent of the quotient -1 would be about -0.785. It also allows a second
  // argument of 0.
  out = Value::real(std::atan2(a[0].as_double(), a[1].as_double()));
  return true;
}

bool b_expt(Interp& in, Args a, Value& out) {
  bool real = false;
  if (!all_numbers(in, a, real)) return false;
  // Only integers with an exponent of 0 or more stay integers: (expt 2 10) is 1024, and an
  // exponent of 0 gives 1. A negative exponent goes to pow, so (expt 2 -1) is 0.5.
  if (!real && a[1].as_int() >= 0) {
    int64_t acc = 1;
    for (int32_t i = 0; i < a[1].as_int() && i < 64; ++i) acc = wrap(acc * a[0].as_int());
    out = Value::integer(wrap(acc));
    return true;
  }
  out = Value::real(std::pow(a[0].as_double(), a[1].as_double()));
  return true;
}

bool b_gcd(Interp& in, Args a, Value& out) {
  int32_t x = 0, y = 0;
  if (!want_int(in, a[0], x) || !want_int(in, a[1], y)) return false;
  // The magnitudes need 64 bits, as that of -2147483648 does not fit in 32. For 12 and 18 the pair
  // p, q goes 12 18, 18 12, 12 6, 6 0, giving 6; two zeros give 0.
  int64_t p = std::llabs(x), q = std::llabs(y);
  while (q) {
    int64_t r = p % q;
    p = q;
    q = r;
  }
  out = Value::integer(wrap(p));
  return true;
}

bool bits(Interp& in, Args a, bool is_and, Value& out) {
  // Starts from the value that changes nothing: all bits set for "and", none for "or". With no
  // arguments these are the results, -1 and 0.
  int32_t acc = is_and ? -1 : 0;
  for (const Value& v : a) {
    int32_t x = 0;
    if (!want_int(in, v, x)) return false;
    acc = is_and ? (acc & x) : (acc | x);
  }
  out = Value::integer(acc);
  return true;
}
bool b_logand(Interp& in, Args a, Value& out) {
  return bits(in, a, true, out);
}
bool b_logior(Interp& in, Args a, Value& out) {
  return bits(in, a, false, out);
}

bool b_lsh(Interp& in, Args a, Value& out) {
  int32_t x = 0, n = 0;
  if (!want_int(in, a[0], x) || !want_int(in, a[1], n)) return false;
  // Shifting as unsigned fills with zeros from the left instead of copying the sign: (lsh -1 -28)
  // gives 15.
  uint32_t u = static_cast<uint32_t>(x);
  // C++ leaves shifts by 32 or more undefined, so all bits count as shifted out. This also keeps
  // the negation of n below within range.
  if (n >= 32 || n <= -32)
    u = 0;
  else
    u = n >= 0 ? u << n : u >> -n;
  out = Value::integer(static_cast<int32_t>(u));
  return true;
}

bool b_bitnot(Interp& in, Args a, Value& out) {
  int32_t x = 0;
  if (!want_int(in, a[0], x)) return false;
  out = Value::integer(~x);
  return true;
}

// Compares two numbers or two strings: -1, 0 or 1 in `order`.
bool compare(Interp& in, const Value& x, const Value& y, int& order) {
  if (x.is(Tag::Str) && y.is(Tag::Str)) {
    int c = x.as<String>()->text.compare(y.as<String>()->text);
    // Reduces the library's result, of which only the sign has a meaning, to -1, 0 or 1.
    order = c < 0 ? -1 : c > 0;
    return true;
  }
  // With a string on the left the right operand is blamed, as it should have been a string too: (<
  // "a" 3) reports 3 against stringp.
  if (!x.number())
    return in.type_error(x.is(Tag::Str) ? "stringp" : "numberp", x.is(Tag::Str) ? y : x);
  if (!y.number()) return in.type_error("numberp", y);
  double p = x.as_double(), q = y.as_double();
  if (x.is(Tag::Int) && y.is(Tag::Int))
    order = x.as_int() < y.as_int() ? -1 : x.as_int() > y.as_int();
  else
    order = p < q ? -1 : p > q;
  return true;
}

enum class Cmp { Eq, Ne, Lt, Gt, Le, Ge };

// = and /= compare other atoms (symbols, nil, lists) by identity.
bool by_identity(Cmp cmp, const Value& x, const Value& y) {
  // Two numbers or two strings still go to compare. A mixed pair such as (= 1 "1") is settled here
  // and comes out unequal instead of raising a type error.
  return (cmp == Cmp::Eq || cmp == Cmp::Ne) && !(x.number() && y.number()) &&
         !(x.is(Tag::Str) && y.is(Tag::Str));
}

// Tests neighbouring pairs only: (< 1 3 2) fails at 3 and 2, while (/= 1 2 1) holds. A single
// argument makes no pair and gives true.
bool chain_compare(Interp& in, Args a, Cmp cmp, Value& out) {
  bool ok = true;
  for (size_t i = 0; i + 1 < a.size(); ++i) {
    int o = 0;
    if (by_identity(cmp, a[i], a[i + 1]))
      o = a[i].same(a[i + 1]) ? 0 : 1;
    else if (!compare(in, a[i], a[i + 1], o))
      return false;
    bool holds = cmp == Cmp::Eq   ? o == 0
                 : cmp == Cmp::Ne ? o != 0
                 : cmp == Cmp::Lt ? o < 0
                 : cmp == Cmp::Gt ? o > 0
                 : cmp == Cmp::Le ? o <= 0
                                  : o >= 0;
    // The loop goes on after a pair that does not hold, so a wrong type further on is still
    // reported: (< 2 1 nil) is an error, not nil.
    ok = ok && holds;
  }
  out = in.truth(ok);
  return true;
}
bool b_eqn(Interp& in, Args a, Value& out) {
  return chain_compare(in, a, Cmp::Eq, out);
}
bool b_ne(Interp& in, Args a, Value& out) {
  return chain_compare(in, a, Cmp::Ne, out);
}
bool b_lt(Interp& in, Args a, Value& out) {
  return chain_compare(in, a, Cmp::Lt, out);
}
bool b_gt(Interp& in, Args a, Value& out) {
  return chain_compare(in, a, Cmp::Gt, out);
}
bool b_le(Interp& in, Args a, Value& out) {
  return chain_compare(in, a, Cmp::Le, out);
}
bool b_ge(Interp& in, Args a, Value& out) {
  return chain_compare(in, a, Cmp::Ge, out);
}

const BuiltinDef kMathBuiltins[] = {
    {"+", b_add, 0, -1},         {"-", b_sub, 0, -1},  {"*", b_mul, 0, -1},
    {"/", b_div, 0, -1},         {"1+", b_inc, 1, 1},  {"1-", b_dec, 1, 1},
    {"rem", b_rem, 0, -1},       {"abs", b_abs, 1, 1}, {"max", b_max, 0, -1},
    {"min", b_min, 0, -1},       {"fix", b_fix, 1, 1}, {"float", b_float, 1, 1},
    {"sqrt", b_sqrt, 1, 1},      {"sin", b_sin, 1, 1}, {"cos", b_cos, 1, 1},
    {"atan", b_atan, 1, 2},      {"exp", b_exp, 1, 1}, {"log", b_log, 1, 1},
    {"expt", b_expt, 2, 2},      {"gcd", b_gcd, 2, 2}, {"logand", b_logand, 0, -1},
    {"logior", b_logior, 0, -1}, {"lsh", b_lsh, 2, 2}, {"~", b_bitnot, 1, 1},
    {"=", b_eqn, 1, -1},         {"/=", b_ne, 1, -1},  {"<", b_lt, 1, -1},
    {">", b_gt, 1, -1},          {"<=", b_le, 1, -1},  {">=", b_ge, 1, -1},
};

}  // namespace

// pi is a variable, not a function, so its value is put straight into the symbol instead of going
// through the table.
void install_math_builtins(Interp& in) {
  in.define(kMathBuiltins);
  in.intern("pi")->value = Value::real(std::numbers::pi);
}

}  // namespace lisp
