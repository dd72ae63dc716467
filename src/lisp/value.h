// LISP values: immediate integers and reals, reference-counted heap objects (strings, conses,
// functions) and interned symbols.
//
// A list cannot refer to itself (the language has no destructive list operations), so reference
// counting reclaims everything; symbols live as long as their table. Objects are freed without
// recursion, so a list a million deep is released as safely as a short one.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lisp {

enum class Tag : uint8_t { Nil, Int, Real, Str, Sym, Cons, Subr, Usubr, Exsubr };

struct Object {
  uint32_t refs = 0;
  Tag tag;
  explicit Object(Tag t) : tag(t) {}
};

class Value {
 public:
  Value() : integer_(0) {}
  static Value integer(int32_t v) { Value x; x.tag_ = Tag::Int; x.integer_ = v; return x; }
  static Value real(double v) { Value x; x.tag_ = Tag::Real; x.real_ = v; return x; }
  /// Takes a reference to `o` (which may be fresh, with no references yet).
  explicit Value(Object* o) : tag_(o->tag), has_obj_(true), obj_(o) { ++o->refs; }

  Value(const Value& v) : tag_(v.tag_), has_obj_(v.has_obj_) { copy_payload(v); }
  Value(Value&& v) noexcept : tag_(v.tag_), has_obj_(v.has_obj_) { move_payload(v); }
  Value& operator=(const Value& v) {
    if (this != &v) { Value tmp(v); swap(tmp); }
    return *this;
  }
  Value& operator=(Value&& v) noexcept {
    if (this != &v) { Value tmp(std::move(v)); swap(tmp); }
    return *this;
  }
  ~Value() { if (has_obj_) drop(obj_); }

  Tag tag() const { return tag_; }
  bool nil() const { return tag_ == Tag::Nil; }
  bool is(Tag t) const { return tag_ == t; }
  bool number() const { return tag_ == Tag::Int || tag_ == Tag::Real; }
  bool function() const { return tag_ == Tag::Subr || tag_ == Tag::Usubr || tag_ == Tag::Exsubr; }
  int32_t as_int() const { return integer_; }
  double as_real() const { return real_; }
  /// A number as a double (an integer converted).
  double as_double() const { return tag_ == Tag::Int ? integer_ : real_; }
  Object* object() const { return has_obj_ ? obj_ : nullptr; }
  template <class T> T* as() const { return static_cast<T*>(obj_); }
  bool same(const Value& o) const;  // eq: identity of objects, value of numbers

  /// Drops this value's reference, queueing the object on `dead` when it was the last one.
  void release_into(std::vector<Object*>& dead);
  void swap(Value& o) noexcept;

 private:
  static void drop(Object* o);
  void copy_payload(const Value& v);
  void move_payload(Value& v);

  Tag tag_ = Tag::Nil;
  bool has_obj_ = false;
  union {
    int32_t integer_;
    double real_;
    Object* obj_;
  };
};

struct String : Object {
  std::string text;
  explicit String(std::string t) : Object(Tag::Str), text(std::move(t)) {}
};

struct Cons : Object {
  Value car, cdr;
  Cons(Value a, Value d) : Object(Tag::Cons), car(std::move(a)), cdr(std::move(d)) {}
};

struct Symbol : Object {
  std::string name;  // upper case; empty for the null symbol
  Value value;       // functions and variables share this one cell
  bool protect = false;  // nil-like constants that setq must refuse
  explicit Symbol(std::string n) : Object(Tag::Sym), name(std::move(n)) { refs = 1; }
};

class Interp;
using Args = std::span<const Value>;
/// A built-in function: evaluated arguments, the value in `out`; false after Interp::fail.
using BuiltinFn = bool (*)(Interp&, Args, Value& out);
/// A special form: the unevaluated argument list.
using SpecialFn = bool (*)(Interp&, const Value& args, Value& out);

struct Subr : Object {
  std::string name;
  BuiltinFn fn = nullptr;
  SpecialFn special = nullptr;
  int min_args = 0;
  int max_args = -1;  // -1: any number
  Subr() : Object(Tag::Subr) {}
};

/// A function defined in LISP (defun or lambda).
struct Usubr : Object {
  std::string name;  // "LAMBDA" for an anonymous one
  std::vector<Symbol*> params, locals;
  Value body;        // list of forms
  Usubr() : Object(Tag::Usubr) {}
};

/// A function an application defined; a call is a request over that application's link.
struct Exsubr : Object {
  std::string name;
  uint32_t app_serial = 0;  // which load of which application
  int16_t code = 0;
  Exsubr() : Object(Tag::Exsubr) {}
};

Value make_string(std::string text);
Value cons(Value car, Value cdr);
inline const Value& car(const Value& v) { return v.as<Cons>()->car; }
inline const Value& cdr(const Value& v) { return v.as<Cons>()->cdr; }

/// Builds a proper list by appending at the end.
class ListBuilder {
 public:
  void add(Value v);
  /// Makes `v` the final cdr (a dotted list).
  void tail(Value v);
  Value take() { tail_ = nullptr; return std::move(head_); }
 private:
  Value head_;
  Cons* tail_ = nullptr;
};

/// The interned symbols. Lookup is case-insensitive: names are kept in upper case.
class SymbolTable {
 public:
  SymbolTable();
  ~SymbolTable();
  Symbol* intern(std::string_view name);
  Symbol* t() const { return t_; }
  Symbol* null_symbol() const { return null_; }
  /// Every symbol, for clearing the values before the table goes.
  void clear_values();
 private:
  std::unordered_map<std::string, std::unique_ptr<Symbol>> map_;
  Symbol* t_ = nullptr;
  Symbol* null_ = nullptr;
};

/// ASCII upper case (a to z only).
std::string upper(std::string_view s);

}  // namespace lisp
