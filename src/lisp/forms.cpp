// Special forms: the functions that receive their arguments unevaluated.
#include <utility>

#include "lisp/functions.h"
#include "lisp/interp.h"

namespace lisp {

namespace {

// Implements the forms that decide for themselves what to evaluate, when and how often. Each
// receives its arguments as an unevaluated list, evaluates parts through in.eval or in.eval_body,
// and returns false as soon as one of these fails, so the error travels up. arity checks the
// argument count where a form needs it, and nth_arg then picks from the list. defun, lambda and
// function share make_lambda, which turns a parameter list and body into a function value.
int list_length(const Value& list) {
  int n = 0;
  for (Value rest = list; rest.is(Tag::Cons); rest = cdr(rest)) ++n;
  return n;
}

// A negative max means there is no upper limit.
bool arity(Interp& in, const Value& args, int min, int max) {
  const int n = list_length(args);
  if (n < min) return in.fail("too few arguments");
  if (max >= 0 && n > max) return in.fail("too many arguments");
  return true;
}

// Returns a reference into the argument list, valid only while that list exists. Callers check the
// count first.
const Value& nth_arg(const Value& args, int i) {
  const Value* v = &args;
  for (; i > 0; --i) v = &cdr(*v);
  return car(*v);
}

bool sf_quote(Interp& in, const Value& args, Value& out) {
  if (!arity(in, args, 1, 1)) return false;
  out = car(args);
  return true;
}

bool sf_setq(Interp& in, const Value& args, Value& out) {
  if (args.nil()) return in.fail("too few arguments");
  out = Value();
  // Each pair is assigned before the next is evaluated, so (setq a 1 b a) gives b the value 1.
  // Assignments already made stay when a later pair fails.
  for (Value rest = args; rest.is(Tag::Cons); rest = cdr(cdr(rest))) {
    const Value& target = car(rest);
    if (!target.is(Tag::Sym) || target.as<Symbol>()->protect)
      return in.type_error("symbolp", target);
    // A missing last value is noticed only on reaching it, after the earlier pairs have been
    // assigned.
    if (!cdr(rest).is(Tag::Cons)) return in.fail("too few arguments");
    if (!in.eval(car(cdr(rest)), out)) return false;
    target.as<Symbol>()->value = out;
  }
  return true;
}

bool sf_if(Interp& in, const Value& args, Value& out) {
  if (!arity(in, args, 2, 3)) return false;
  Value test;
  if (!in.eval(car(args), test)) return false;
  if (!test.nil()) return in.eval(nth_arg(args, 1), out);
  out = Value();
  // Without an else part the result is the nil set above.
  return cdr(cdr(args)).nil() || in.eval(nth_arg(args, 2), out);
}

bool sf_cond(Interp& in, const Value& args, Value& out) {
  out = Value();
  for (Value rest = args; rest.is(Tag::Cons); rest = cdr(rest)) {
    const Value& clause = car(rest);
    if (!clause.is(Tag::Cons)) return in.type_error("listp", clause);
    Value test;
    if (!in.eval(car(clause), test)) return false;
    if (test.nil()) continue;
    // A clause with only a test returns the value of that test: (cond (5)) gives 5.
    if (cdr(clause).nil()) {
      out = test;
      return true;
    }
    return in.eval_body(cdr(clause), out);
  }
  return true;
}

bool sf_while(Interp& in, const Value& args, Value& out) {
  if (!arity(in, args, 1, -1)) return false;
  out = Value();
  for (;;) {
    // Asked in every round, so a loop whose test never becomes nil can still be stopped.
    if (in.take_interrupt()) return false;
    Value test;
    if (!in.eval(car(args), test)) return false;
    if (test.nil()) return true;
    if (!in.eval_body(cdr(args), out)) return false;
  }
}

bool sf_repeat(Interp& in, const Value& args, Value& out) {
  if (!arity(in, args, 1, -1)) return false;
  Value count;
  if (!in.eval(car(args), count)) return false;
  if (!count.is(Tag::Int)) return in.type_error("fixnump", count);
  out = Value();
  // A count of zero or less runs no round and leaves nil.
  for (int32_t i = 0; i < count.as_int(); ++i) {
    if (in.take_interrupt()) return false;
    if (!in.eval_body(cdr(args), out)) return false;
  }
  return true;
}

bool sf_foreach(Interp& in, const Value& args, Value& out) {
  if (!arity(in, args, 2, -1)) return false;
  const Value& var = car(args);
  if (!var.is(Tag::Sym) || var.as<Symbol>()->protect) return in.type_error("symbolp", var);
  Value list;
  // Evaluated before the variable is touched, so the list expression still sees its outer value,
  // as in (foreach x x ...).
  if (!in.eval(nth_arg(args, 1), list)) return false;
  if (!list.nil() && !list.is(Tag::Cons)) return in.type_error("listp", list);
  Symbol* sym = var.as<Symbol>();
  Value saved = sym->value;
  out = Value();
  bool ok = true;
  // Failures leave through ok instead of returning, because the variable's old value must be put
  // back on every path.
  for (Value rest = list; ok && rest.is(Tag::Cons); rest = cdr(rest)) {
    if (in.take_interrupt()) {
      ok = false;
      break;
    }
    sym->value = car(rest);
    ok = in.eval_body(cdr(cdr(args)), out);
  }
  sym->value = std::move(saved);
  return ok;
}

bool sf_progn(Interp& in, const Value& args, Value& out) {
  return in.eval_body(args, out);
}

bool sf_and(Interp& in, const Value& args, Value& out) {
  // Stops at the first nil, so later arguments are not evaluated. Otherwise the result is T, not
  // the last value, and with no arguments it is T as well.
  for (Value rest = args; rest.is(Tag::Cons); rest = cdr(rest)) {
    Value v;
    if (!in.eval(car(rest), v)) return false;
    if (v.nil()) {
      out = Value();
      return true;
    }
  }
  out = in.t();
  return true;
}

bool sf_or(Interp& in, const Value& args, Value& out) {
  for (Value rest = args; rest.is(Tag::Cons); rest = cdr(rest)) {
    Value v;
    if (!in.eval(car(rest), v)) return false;
    if (!v.nil()) {
      // Gives T and not the value found: (or nil 5) is T.
      out = in.t();
      return true;
    }
  }
  out = Value();
  return true;
}

bool sf_defun(Interp& in, const Value& args, Value& out) {
  if (!arity(in, args, 2, -1)) return false;
  const Value& name = car(args);
  if (!name.is(Tag::Sym) || name.as<Symbol>()->protect) return in.type_error("symbolp", name);
  Value fn;
  // The function is complete before the symbol changes, so a bad parameter list leaves the old
  // definition in place.
  if (!make_lambda(in, name.as<Symbol>()->name, cdr(args), fn)) return false;
  name.as<Symbol>()->value = std::move(fn);
  out = name;
  return true;
}

bool sf_lambda(Interp& in, const Value& args, Value& out) {
  if (!arity(in, args, 1, -1)) return false;
  return make_lambda(in, "LAMBDA", args, out);
}

// (function x): x unevaluated, as quote gives it; a lambda list becomes a function.
bool sf_function(Interp& in, const Value& args, Value& out) {
  if (!arity(in, args, 1, 1)) return false;
  return function_value(in, car(args), out);
}

const SpecialDef kSpecialForms[] = {
    {"quote", sf_quote},
    {"setq", sf_setq},
    {"if", sf_if},
    {"cond", sf_cond},
    {"while", sf_while},
    {"repeat", sf_repeat},
    {"foreach", sf_foreach},
    {"progn", sf_progn},
    {"and", sf_and},
    {"or", sf_or},
    {"defun", sf_defun},
    {"lambda", sf_lambda},
    {"function", sf_function},
};

}  // namespace

// Expects a list whose first element holds the parameters. The name is stored in the function for
// identification only; binding it to a symbol is up to the caller.
bool make_lambda(Interp& in, std::string_view name, const Value& definition, Value& out) {
  // definition: (params body...), params as (a b / local1 local2)
  const Value& params = car(definition);
  if (!params.nil() && !params.is(Tag::Cons)) return in.type_error("listp", params);
  auto* fn = new Usubr;
  // Takes hold of the new function at once, so the early returns below do not leak it.
  Value keep(fn);
  fn->name = std::string(name);
  Symbol* slash = in.intern("/");
  bool in_locals = false;
  for (Value rest = params; rest.is(Tag::Cons); rest = cdr(rest)) {
    const Value& p = car(rest);
    if (!p.is(Tag::Sym) || p.as<Symbol>()->protect) return in.type_error("symbolp", p);
    Symbol* sym = p.as<Symbol>();
    // The first slash is a divider and is not stored: (a b / c) gives the parameters a and b and
    // the local c.
    if (sym == slash && !in_locals) {
      in_locals = true;
      continue;
    }
    (in_locals ? fn->locals : fn->params).push_back(sym);
  }
  fn->body = cdr(definition);
  out = std::move(keep);
  return true;
}

bool function_value(Interp& in, const Value& v, Value& out) {
  // Interned symbols are unique, so comparing pointers is enough to recognise lambda. A symbol or
  // any other list passes through as it is.
  if (v.is(Tag::Cons) && car(v).is(Tag::Sym) && car(v).as<Symbol>() == in.intern("lambda"))
    return make_lambda(in, "LAMBDA", cdr(v), out);
  out = v;
  return true;
}

void install_special_forms(Interp& in) {
  in.define(kSpecialForms);
}

}  // namespace lisp
