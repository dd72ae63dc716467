// Lists, predicates, and the functions that apply functions: car to subst, type, eval, mapcar.
#include <utility>

#include "lisp/functions.h"
#include "lisp/interp.h"
#include "lisp/printer.h"

namespace lisp {

namespace {

// Limits the recursion of subst_tree, which goes one level deeper for an element, not for the next
// cell of a list. A long flat list therefore stays at depth 1.
constexpr int kMaxTreeDepth = 10000;

// car and cdr of nil are nil; of any other atom an error.
bool step(Interp& in, Value& v, bool take_car) {
  if (v.nil()) return true;
  if (!v.is(Tag::Cons)) return in.type_error("consp", v);
  // The part is taken into a value of its own before v gives up the cell it came from.
  Value next = take_car ? car(v) : cdr(v);
  v = std::move(next);
  return true;
}

// c[ad]+r: bit i of Ops says whether the i-th step, from the end of the name, takes the car.
template <unsigned Ops, int N>
bool cxr(Interp& in, Args a, Value& out) {
  // For cadr, Ops is 2 (binary 10) and N is 2: step 0 takes the cdr of (1 2 3), giving (2 3), and
  // step 1 takes the car, giving 2.
  out = a[0];
  for (int i = 0; i < N; ++i) {
    if (!step(in, out, (Ops >> i) & 1)) return false;
  }
  return true;
}

bool b_cons(Interp&, Args a, Value& out) {
  out = cons(a[0], a[1]);
  return true;
}

bool b_list(Interp&, Args a, Value& out) {
  ListBuilder b;
  for (const Value& v : a) b.add(v);
  out = b.take();
  return true;
}

bool b_append(Interp& in, Args a, Value& out) {
  ListBuilder b;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!want_list(in, a[i])) return false;
    // The last argument becomes the tail as it is, without being walked; the earlier ones are
    // added element by element. (append '(1 2) '(3)) adds 1 and 2, then hangs (3) on the end.
    if (i + 1 == a.size()) {
      b.tail(a[i]);
      break;
    }
    // The walk ends at the first tail that is not a cell, so the dotted end of an earlier list is
    // dropped.
    for (Value rest = a[i]; rest.is(Tag::Cons); rest = cdr(rest)) b.add(car(rest));
  }
  out = b.take();
  return true;
}

bool b_length(Interp& in, Args a, Value& out) {
  if (!want_list(in, a[0])) return false;
  int32_t n = 0;
  Value rest = a[0];
  for (; rest.is(Tag::Cons); rest = cdr(rest)) ++n;
  // A dotted list is an error here: for (1 2 . 3) the walk stops at 3, which is not nil.
  if (!rest.nil()) return in.fail("bad list: " + prin1_text(a[0]));
  out = Value::integer(n);
  return true;
}

bool b_nth(Interp& in, Args a, Value& out) {
  int32_t n = 0;
  if (!want_int(in, a[0], n) || !want_list(in, a[1])) return false;
  Value rest = a[1];
  // Counts n down to 0 while there are cells. For n = 1 and (a b c) one step leaves (b c), whose
  // car is b.
  for (; n > 0 && rest.is(Tag::Cons); --n) rest = cdr(rest);
  // A negative n skips the loop and needs its own test to give nil; an n past the end leaves no
  // cell and gives nil too.
  out = n >= 0 && rest.is(Tag::Cons) ? car(rest) : Value();
  return true;
}

bool b_last(Interp& in, Args a, Value& out) {
  if (!want_list(in, a[0])) return false;
  Value rest = a[0];
  while (rest.is(Tag::Cons) && cdr(rest).is(Tag::Cons)) rest = cdr(rest);
  // The value is the last element, not the last cell: 3 for (1 2 3). An empty list gives nil.
  out = rest.is(Tag::Cons) ? car(rest) : Value();
  return true;
}

bool b_reverse(Interp& in, Args a, Value& out) {
  if (!want_list(in, a[0])) return false;
  Value r;
  // Putting each element in front turns the order round: (1), then (2 1), then (3 2 1).
  for (Value rest = a[0]; rest.is(Tag::Cons); rest = cdr(rest)) r = cons(car(rest), std::move(r));
  out = std::move(r);
  return true;
}

bool b_member(Interp& in, Args a, Value& out) {
  if (!want_list(in, a[1])) return false;
  for (Value rest = a[1]; rest.is(Tag::Cons); rest = cdr(rest)) {
    if (equal_values(car(rest), a[0], 0)) {
      // The value is the rest of the list from the first match on, so member of 2 in (1 2 3) is (2
      // 3).
      out = rest;
      return true;
    }
  }
  return true;
}

bool b_assoc(Interp& in, Args a, Value& out) {
  if (!want_list(in, a[1])) return false;
  for (Value rest = a[1]; rest.is(Tag::Cons); rest = cdr(rest)) {
    const Value& item = car(rest);
    // Elements that are not cells are passed over rather than refused. The first matching entry is
    // returned whole, key included.
    if (item.is(Tag::Cons) && equal_values(car(item), a[0], 0)) {
      out = item;
      return true;
    }
  }
  return true;
}

// Builds a new tree in which parts equal to old become repl. Elements are handled by recursion and
// the cells of one list by the loop. (subst 9 2 '(1 (2 3) . 2)) gives (1 (9 3) . 9).
bool subst_tree(Interp& in, const Value& repl, const Value& old, const Value& tree, int depth,
                Value& out) {
  if (depth > kMaxTreeDepth) return in.fail("stack overflow");
  if (in.take_interrupt()) return false;  // a tree with much sharing can take long
  // The whole part is compared before it is taken apart, so old may itself be a list, and a match
  // is not searched further.
  if (equal_values(tree, old, 0)) {
    out = repl;
    return true;
  }
  if (!tree.is(Tag::Cons)) {
    out = tree;
    return true;
  }
  ListBuilder b;
  Value rest = tree;
  for (; rest.is(Tag::Cons); rest = cdr(rest)) {
    Value item;
    if (!subst_tree(in, repl, old, car(rest), depth + 1, item)) return false;
    b.add(std::move(item));
    // A dotted end is no element, so it is compared here. A nil end is left out, or replacing nil
    // would also change the end of a proper list. A tail that is a cell is not compared as a
    // whole: replacing (b) leaves (a b) as it is.
    if (!cdr(rest).is(Tag::Cons) && !cdr(rest).nil() && equal_values(cdr(rest), old, 0)) {
      b.tail(repl);
      out = b.take();
      return true;
    }
  }
  // Here rest is nil or a dotted end that did not match, and is kept.
  b.tail(rest);
  out = b.take();
  return true;
}

bool b_subst(Interp& in, Args a, Value& out) {
  return subst_tree(in, a[0], a[1], a[2], 0, out);
}

bool b_eq(Interp& in, Args a, Value& out) {
  out = in.truth(a[0].same(a[1]));
  return true;
}

bool b_equal(Interp& in, Args a, Value& out) {
  // Without a third argument the comparison allows no difference between numbers.
  double fuzz = 0;
  if (a.size() > 2) {
    if (!want_number(in, a[2])) return false;
    fuzz = a[2].as_double();
  }
  out = in.truth(equal_values(a[0], a[1], fuzz));
  return true;
}

bool b_null(Interp& in, Args a, Value& out) {
  out = in.truth(a[0].nil());
  return true;
}

bool b_atom(Interp& in, Args a, Value& out) {
  // Nil is not a cell, so it counts as an atom.
  out = in.truth(!a[0].is(Tag::Cons));
  return true;
}

bool b_listp(Interp& in, Args a, Value& out) {
  out = in.truth(is_list(a[0]));
  return true;
}

bool b_numberp(Interp& in, Args a, Value& out) {
  out = in.truth(a[0].number());
  return true;
}

bool b_minusp(Interp& in, Args a, Value& out) {
  if (!want_number(in, a[0])) return false;
  // Integers and reals are both compared as doubles.
  out = in.truth(a[0].as_double() < 0);
  return true;
}

bool b_zerop(Interp& in, Args a, Value& out) {
  if (!want_number(in, a[0])) return false;
  out = in.truth(a[0].as_double() == 0);
  return true;
}

bool b_boundp(Interp& in, Args a, Value& out) {
  if (a[0].nil()) return true;
  Symbol* s = nullptr;
  if (!want_symbol(in, a[0], s)) return false;
  // A symbol whose value is nil counts as unbound, so setting one to nil unbinds it as far as
  // boundp can tell.
  out = in.truth(!s->value.nil());
  return true;
}

bool b_type(Interp& in, Args a, Value& out) {
  // Indexed by the number of the tag, so the order must follow Tag. The null entry leaves out
  // alone, and the result is then no symbol.
  const char* names[] = {nullptr, "INT",  "REAL",  "STR",    "SYM",
                         "LIST",  "SUBR", "USUBR", "EXSUBR", "FILE"};
  const char* name = names[static_cast<int>(a[0].tag())];
  if (name) out = Value(in.intern(name));
  return true;
}

bool b_set(Interp& in, Args a, Value& out) {
  Symbol* s = nullptr;
  if (!want_symbol(in, a[0], s)) return false;
  s->value = a[1];
  out = a[1];
  return true;
}

bool b_eval(Interp& in, Args a, Value& out) {
  return in.eval(a[0], out);
}

bool b_apply(Interp& in, Args a, Value& out) {
  if (!want_list(in, a[1])) return false;
  ArgVec args;
  // Elements are passed as they stand, without another evaluation here; a dotted end is dropped.
  for (Value rest = a[1]; rest.is(Tag::Cons); rest = cdr(rest)) args.push(car(rest));
  return in.apply(a[0], args.span(), out);
}

bool b_mapcar(Interp& in, Args a, Value& out) {
  // Copies of the list arguments, which the loop moves forward one cell a round.
  std::vector<Value> lists(a.begin() + 1, a.end());
  for (const Value& l : lists)
    if (!want_list(in, l)) return false;
  ListBuilder b;
  for (;;) {
    ArgVec args;
    for (Value& l : lists) {
      // The shortest list ends the work, and arguments already gathered for that round are thrown
      // away. (mapcar 'list '(1 2 3) '(4 5)) gives ((1 4) (2 5)).
      if (!l.is(Tag::Cons)) {
        out = b.take();
        return true;
      }
      args.push(car(l));
      Value next = cdr(l);
      l = std::move(next);
    }
    Value v;
    // A failing call stops the mapping, and the results so far are lost.
    if (!in.apply(a[0], args.span(), v)) return false;
    b.add(std::move(v));
  }
}

// A greatest count of -1 sets no upper limit. The least count of 2 for mapcar matters: with no
// list, its loop would have nothing to end it.
const BuiltinDef kListBuiltins[] = {
    {"car", cxr<1, 1>, 1, 1},     {"cdr", cxr<0, 1>, 1, 1},    {"caar", cxr<3, 2>, 1, 1},
    {"cadr", cxr<2, 2>, 1, 1},    {"cdar", cxr<1, 2>, 1, 1},   {"cddr", cxr<0, 2>, 1, 1},
    {"caaar", cxr<7, 3>, 1, 1},   {"caadr", cxr<6, 3>, 1, 1},  {"cadar", cxr<5, 3>, 1, 1},
    {"caddr", cxr<4, 3>, 1, 1},   {"cdaar", cxr<3, 3>, 1, 1},  {"cdadr", cxr<2, 3>, 1, 1},
    {"cddar", cxr<1, 3>, 1, 1},   {"cdddr", cxr<0, 3>, 1, 1},  {"cons", b_cons, 2, 2},
    {"list", b_list, 0, -1},      {"append", b_append, 0, -1}, {"length", b_length, 1, 1},
    {"nth", b_nth, 2, 2},         {"last", b_last, 1, 1},      {"reverse", b_reverse, 1, 1},
    {"member", b_member, 2, 2},   {"assoc", b_assoc, 2, 2},    {"subst", b_subst, 3, 3},
    {"eq", b_eq, 2, 2},           {"equal", b_equal, 2, 3},    {"null", b_null, 1, 1},
    {"not", b_null, 1, 1},        {"atom", b_atom, 1, 1},      {"listp", b_listp, 1, 1},
    {"numberp", b_numberp, 1, 1}, {"minusp", b_minusp, 1, 1},  {"zerop", b_zerop, 1, 1},
    {"boundp", b_boundp, 1, 1},   {"type", b_type, 1, 1},      {"set", b_set, 2, 2},
    {"eval", b_eval, 1, 1},       {"apply", b_apply, 2, 2},    {"mapcar", b_mapcar, 2, -1},
};

}  // namespace

void install_list_builtins(Interp& in) {
  in.define(kListBuiltins);
}

}  // namespace lisp
