// Reference counting without recursion, lists and the symbol table.
#include "lisp/value.h"

#include <cassert>

namespace lisp {

namespace {

// Detaches the values an object holds, queueing those whose last reference it was.
void release_children(Object* o, std::vector<Object*>& dead) {
  switch (o->tag) {
    case Tag::Cons: {
      auto* c = static_cast<Cons*>(o);
      c->car.release_into(dead);
      c->cdr.release_into(dead);
      break;
    }
    case Tag::Usubr:
      static_cast<Usubr*>(o)->body.release_into(dead);
      break;
    default:
      break;
  }
}

void destroy(Object* o) {
  switch (o->tag) {
    case Tag::Str:
      delete static_cast<String*>(o);
      break;
    case Tag::Cons:
      delete static_cast<Cons*>(o);
      break;
    case Tag::Subr:
      delete static_cast<Subr*>(o);
      break;
    case Tag::Usubr:
      delete static_cast<Usubr*>(o);
      break;
    case Tag::Exsubr:
      delete static_cast<Exsubr*>(o);
      break;
    case Tag::File:
      delete static_cast<File*>(o);
      break;
    default:
      assert(false && "symbols belong to their table");
  }
}

}  // namespace

void Value::free_object(Object* o) {
  if (o->tag == Tag::Str || o->tag == Tag::Subr || o->tag == Tag::Exsubr || o->tag == Tag::File) {
    destroy(o);  // holds no values
    return;
  }
  // A worklist instead of recursion: the depth of a structure never reaches the C++ stack. One
  // list serves every release (the interpreter runs on one thread); a release that starts while
  // one is under way just adds to it.
  static std::vector<Object*> dead;
  static bool releasing = false;
  dead.push_back(o);
  if (releasing) return;
  releasing = true;
  while (!dead.empty()) {
    Object* next = dead.back();
    dead.pop_back();
    release_children(next, dead);
    destroy(next);
  }
  releasing = false;
}

void Value::release_into(std::vector<Object*>& dead) {
  if (has_obj_ && --p_.obj->refs == 0) dead.push_back(p_.obj);
  clear();
}

bool Value::same(const Value& o) const {
  if (tag_ != o.tag_) return false;
  if (has_obj_) return p_.obj == o.p_.obj;
  if (tag_ == Tag::Real) return p_.real == o.p_.real;
  return p_.integer == o.p_.integer;
}

Value make_string(std::string text) {
  return Value(new String(std::move(text)));
}

Value cons(Value a, Value d) {
  return Value(new Cons(std::move(a), std::move(d)));
}

void ListBuilder::add(Value v) {
  auto* c = new Cons(std::move(v), Value());
  if (!tail_)
    head_ = Value(c);
  else
    tail_->cdr = Value(c);
  tail_ = c;
}

void ListBuilder::tail(Value v) {
  if (!tail_)
    head_ = std::move(v);
  else
    tail_->cdr = std::move(v);
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

SymbolTable::SymbolTable() {
  t_ = intern("T");
  t_->value = Value(t_);
  null_ = intern("");
}

SymbolTable::~SymbolTable() {
  clear_values();
}

Symbol* SymbolTable::intern(std::string_view name) {
  std::string key = upper(name);
  auto it = map_.find(key);
  if (it != map_.end()) return it->second.get();
  auto sym = std::make_unique<Symbol>(key);
  Symbol* raw = sym.get();
  map_.emplace(std::move(key), std::move(sym));
  return raw;
}

void SymbolTable::clear_values() {
  for (auto& entry : map_) entry.second->value = Value();
}

}  // namespace lisp
