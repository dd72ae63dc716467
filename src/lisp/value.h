// LISP values: immediate integers and reals, reference-counted heap objects (strings, conses,
// functions) and interned symbols.
//
// A list cannot refer to itself (the language has no destructive list operations), so reference
// counting reclaims everything; symbols live as long as their table. Objects are freed without
// recursion, so a list a million deep is released as safely as a short one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lisp {

enum class Tag : uint8_t { Nil, Int, Real, Str, Sym, Cons, Subr, Usubr, Exsubr, File };

struct Object {
  uint32_t refs = 0;
  Tag tag;
  explicit Object(Tag t) : tag(t) {}
};

class Value {
 public:
  Value() { p_.integer = 0; }
  static Value integer(int32_t v) {
    Value x;
    x.tag_ = Tag::Int;
    x.p_.integer = v;
    return x;
  }
  static Value real(double v) {
    Value x;
    x.tag_ = Tag::Real;
    x.p_.real = v;
    return x;
  }
  /// Takes a reference to `o` (which may be fresh, with no references yet).
  explicit Value(Object* o) : tag_(o->tag), has_obj_(true) {
    p_.obj = o;
    ++o->refs;
  }

  Value(const Value& v) noexcept : tag_(v.tag_), has_obj_(v.has_obj_), p_(v.p_) {
    if (has_obj_) ++p_.obj->refs;
  }
  Value(Value&& v) noexcept : tag_(v.tag_), has_obj_(v.has_obj_), p_(v.p_) { v.clear(); }
  Value& operator=(const Value& v) {
    if (v.has_obj_) ++v.p_.obj->refs;  // first: `v` may be this very value
    Object* old = has_obj_ ? p_.obj : nullptr;
    tag_ = v.tag_;
    has_obj_ = v.has_obj_;
    p_ = v.p_;
    if (old) drop(old);
    return *this;
  }
  Value& operator=(Value&& v) noexcept {
    if (this == &v) return *this;
    Object* old = has_obj_ ? p_.obj : nullptr;
    tag_ = v.tag_;
    has_obj_ = v.has_obj_;
    p_ = v.p_;
    v.clear();
    if (old) drop(old);
    return *this;
  }
  ~Value() {
    if (has_obj_) drop(p_.obj);
  }

  Tag tag() const { return tag_; }
  bool nil() const { return tag_ == Tag::Nil; }
  bool is(Tag t) const { return tag_ == t; }
  bool number() const { return tag_ == Tag::Int || tag_ == Tag::Real; }
  bool function() const { return tag_ == Tag::Subr || tag_ == Tag::Usubr || tag_ == Tag::Exsubr; }
  int32_t as_int() const { return p_.integer; }
  double as_real() const { return p_.real; }
  /// A number as a double (an integer converted).
  double as_double() const { return tag_ == Tag::Int ? p_.integer : p_.real; }
  Object* object() const { return has_obj_ ? p_.obj : nullptr; }
  template <class T>
  T* as() const {
    return static_cast<T*>(p_.obj);
  }
  bool same(const Value& o) const;  // eq: identity of objects, value of numbers

  /// Drops this value's reference, queueing the object on `dead` when it was the last one.
  void release_into(std::vector<Object*>& dead);

 private:
  static void drop(Object* o) {
    if (--o->refs == 0) free_object(o);
  }
  /// Frees an object whose last reference has gone, and whatever only it held.
  static void free_object(Object* o);
  void clear() {
    tag_ = Tag::Nil;
    has_obj_ = false;
    p_.integer = 0;
  }

  Tag tag_ = Tag::Nil;
  bool has_obj_ = false;
  union Payload {
    int32_t integer;
    double real;
    Object* obj;
  } p_;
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
  std::string name;      // upper case; empty for the null symbol
  Value value;           // functions and variables share this one cell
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
  Value body;  // list of forms
  Usubr() : Object(Tag::Usubr) {}
};

/// A function an application defined; a call is a request over that application's link.
struct Exsubr : Object {
  std::string name;
  uint32_t app_serial = 0;  // which load of which application
  int16_t code = 0;
  Exsubr() : Object(Tag::Exsubr) {}
};

/// A file opened by (open): a host file, read or written as text.
struct File : Object {
  std::string name;
  std::FILE* stream = nullptr;  // null once closed
  bool writing = false;
  File() : Object(Tag::File) {}
  ~File() {
    if (stream) std::fclose(stream);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
};

Value make_string(std::string text);
Value cons(Value car, Value cdr);
inline const Value& car(const Value& v) {
  return v.as<Cons>()->car;
}
inline const Value& cdr(const Value& v) {
  return v.as<Cons>()->cdr;
}

/// Builds a proper list by appending at the end.
class ListBuilder {
 public:
  void add(Value v);
  /// Makes `v` the final cdr (a dotted list).
  void tail(Value v);
  Value take() {
    tail_ = nullptr;
    return std::move(head_);
  }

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
