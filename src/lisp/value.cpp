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
    case Tag::Usubr: static_cast<Usubr*>(o)->body.release_into(dead); break;
    default: break;
  }
}

void destroy(Object* o) {
  switch (o->tag) {
    case Tag::Str: delete static_cast<String*>(o); break;
    case Tag::Cons: delete static_cast<Cons*>(o); break;
    case Tag::Subr: delete static_cast<Subr*>(o); break;
    case Tag::Usubr: delete static_cast<Usubr*>(o); break;
    case Tag::Exsubr: delete static_cast<Exsubr*>(o); break;
    default: assert(false && "symbols belong to their table");
  }
}

}  // namespace

void Value::drop(Object* o) {
  if (--o->refs != 0) return;
  // A worklist instead of recursion: the depth of a structure never reaches the C++ stack.
  std::vector<Object*> dead{o};
  while (!dead.empty()) {
    Object* next = dead.back();
    dead.pop_back();
    release_children(next, dead);
    destroy(next);
  }
}

void Value::release_into(std::vector<Object*>& dead) {
  if (has_obj_ && --obj_->refs == 0) dead.push_back(obj_);
  tag_ = Tag::Nil;
  has_obj_ = false;
  integer_ = 0;
}

void Value::copy_payload(const Value& v) {
  if (has_obj_) {
    obj_ = v.obj_;
    ++obj_->refs;
  } else if (tag_ == Tag::Real) {
    real_ = v.real_;
  } else {
    integer_ = v.integer_;
  }
}

void Value::move_payload(Value& v) {
  if (has_obj_) obj_ = v.obj_;
  else if (tag_ == Tag::Real) real_ = v.real_;
  else integer_ = v.integer_;
  v.tag_ = Tag::Nil;
  v.has_obj_ = false;
  v.integer_ = 0;
}

void Value::swap(Value& o) noexcept {
  Value tmp(std::move(o));
  o.tag_ = tag_;
  o.has_obj_ = has_obj_;
  o.move_payload(*this);
  tag_ = tmp.tag_;
  has_obj_ = tmp.has_obj_;
  move_payload(tmp);
}

bool Value::same(const Value& o) const {
  if (tag_ != o.tag_) return false;
  if (has_obj_) return obj_ == o.obj_;
  if (tag_ == Tag::Real) return real_ == o.real_;
  return integer_ == o.integer_;
}

Value make_string(std::string text) { return Value(new String(std::move(text))); }

Value cons(Value a, Value d) { return Value(new Cons(std::move(a), std::move(d))); }

void ListBuilder::add(Value v) {
  auto* c = new Cons(std::move(v), Value());
  if (!tail_) head_ = Value(c);
  else tail_->cdr = Value(c);
  tail_ = c;
}

void ListBuilder::tail(Value v) {
  if (!tail_) head_ = std::move(v);
  else tail_->cdr = std::move(v);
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

SymbolTable::~SymbolTable() { clear_values(); }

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
