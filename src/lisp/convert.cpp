// Converting values for the link.
#include "lisp/convert.h"

#include <cstring>

#include "lisp/printer.h"

namespace lisp {

namespace {

using wire::Node;
using wire::Type;

// Translates between LISP values and the flat node chains of the link. Outward, append_value
// chooses a node by tag and append_list puts brackets around the elements, each calling the other
// for nested lists. Inward, ChainReader moves one position through the chain and rebuilds the
// value by recursion, and value_of_chain accepts the result only when every node was used. Both
// directions share this depth limit and report failure as false with a text in error.
constexpr int kMaxDepth = 10000;

bool append_value(const Value& v, wire::Chain& chain, int depth, std::string& error);

// (1 2 . 3) becomes ListBegin, Short 1, Short 2, DotEnd, Short 3, ListEnd.
bool append_list(const Value& list, wire::Chain& chain, int depth, std::string& error) {
  chain.push_back(Node::of(Type::ListBegin));
  Value rest = list;
  // The cdrs are followed in a loop, so a long list costs no depth; only nesting does.
  for (; rest.is(Tag::Cons); rest = cdr(rest))
    if (!append_value(car(rest), chain, depth + 1, error)) return false;
  if (!rest.nil()) {
    chain.push_back(Node::of(Type::DotEnd));
    if (!append_value(rest, chain, depth + 1, error)) return false;
  }
  chain.push_back(Node::of(Type::ListEnd));
  return true;
}

bool append_value(const Value& v, wire::Chain& chain, int depth, std::string& error) {
  // Stops the recursion before it can use up the call stack. Nodes appended so far remain in the
  // chain, so after a failure the caller should not use it.
  if (depth > kMaxDepth) {
    error = "stack overflow";
    return false;
  }
  switch (v.tag()) {
    case Tag::Nil:
      chain.push_back(Node::of(Type::Nil));
      return true;
    case Tag::Int: {
      const int32_t i = v.as_int();
      chain.push_back(i >= -32768 && i <= 32767 ? Node::shrt(static_cast<int16_t>(i))
                                                : Node::lng(i));
      return true;
    }
    case Tag::Real:
      chain.push_back(Node::rl(v.as_real()));
      return true;
    case Tag::Str: {
      const std::string& s = v.as<String>()->text;
      chain.push_back(Node::str(std::string_view(s.c_str(), std::strlen(s.c_str()))));
      return true;
    }
    case Tag::Cons:
      return append_list(v, chain, depth, error);
    case Tag::Sym:
      // T is the one symbol with a node of its own; other symbols fall through to the error below.
      if (v.as<Symbol>()->name == "T") {
        chain.push_back(Node::of(Type::T));
        return true;
      }
      break;
    default:
      break;
  }
  error = "bad argument type for an application function: " + prin1_text(v);
  return false;
}

// Holds references to the symbol table and the chain, so both must outlive the reader. pos_ is the
// next unread node and only moves forward.
class ChainReader {
 public:
  ChainReader(SymbolTable& symbols, const wire::Chain& chain) : symbols_(symbols), chain_(chain) {}

  bool value(Value& out, int depth, std::string& error) {
    if (depth > kMaxDepth) return bad("a list nested too deep", error);
    if (pos_ >= chain_.size()) return bad("a list without its end", error);
    // The position moves on before the node is handled, so list starts at the first element and
    // not at its own ListBegin.
    const Node& n = chain_[pos_++];
    switch (n.type) {
      case Type::Str:
        out = make_string(n.text);
        return true;
      case Type::Short:
      case Type::Long:
        out = Value::integer(n.integer);
        return true;
      case Type::Real:
        out = Value::real(n.real);
        return true;
      case Type::Nil:
        out = Value();
        return true;
      case Type::T:
        out = Value(symbols_.t());
        return true;
      case Type::ListBegin:
        return list(out, depth, error);
      // List ends and dots are consumed by list, so meeting one here means the chain is
      // unbalanced. Void also lands here, as it stands for a result only when alone.
      default:
        return bad("a list end or dot outside a list", error);
    }
  }

  bool at_end() const { return pos_ == chain_.size(); }

 private:
  bool list(Value& out, int depth, std::string& error) {
    ListBuilder items;
    for (;;) {
      if (pos_ >= chain_.size()) return bad("a list without its end", error);
      // Looks at the type without moving on, because value must still read the node if it begins
      // an element.
      const Type t = chain_[pos_].type;
      if (t == Type::ListEnd) {
        ++pos_;
        out = items.take();
        return true;
      }
      if (t == Type::DotEnd) {
        ++pos_;
        Value tail;
        if (!value(tail, depth + 1, error)) return false;
        // Exactly one value may follow the dot, so anything but the list end after it is
        // malformed.
        if (pos_ >= chain_.size() || chain_[pos_].type != Type::ListEnd)
          return bad("a dotted pair without its list end", error);
        ++pos_;
        items.tail(std::move(tail));
        out = items.take();
        return true;
      }
      Value item;
      if (!value(item, depth + 1, error)) return false;
      items.add(std::move(item));
    }
  }

  static bool bad(const char* what, std::string& error) {
    error = std::string("malformed value: ") + what;
    return false;
  }

  SymbolTable& symbols_;
  const wire::Chain& chain_;
  size_t pos_ = 0;
};

const char* type_name(Type t) {
  switch (t) {
    case Type::Real:
      return "REAL";
    case Type::Short:
      return "SHORT";
    case Type::Str:
      return "STR";
    case Type::Long:
      return "LONG";
    case Type::Void:
      return "VOID";
    case Type::ListBegin:
      return "LB";
    case Type::ListEnd:
      return "LE";
    case Type::DotEnd:
      return "DOTE";
    case Type::Nil:
      return "NIL";
    case Type::T:
      return "T";
  }
  // Reached only for a number outside the enumeration, so the trace still shows something.
  return "?";
}

}  // namespace

bool append_argument(const Value& v, wire::Chain& chain, std::string& error) {
  return append_value(v, chain, 0, error);
}

bool value_of_chain(SymbolTable& symbols, const wire::Chain& chain, Value& out,
                    std::string& error) {
  // Set first, so an empty chain yields nil.
  out = Value();
  if (chain.empty()) return true;
  // Handled before the reader, which would refuse Void.
  if (chain.size() == 1 && chain[0].type == Type::Void) {
    out = Value(symbols.null_symbol());
    return true;
  }
  ChainReader reader(symbols, chain);
  if (!reader.value(out, 0, error)) return false;
  // For Short 1, Short 2 the reader stops after the first node, so the second is reported. By then
  // out already holds the first value, so it must not be used after a failure.
  if (!reader.at_end()) {
    error = "malformed value: nodes after the value";
    return false;
  }
  return true;
}

std::string describe_chain(const wire::Chain& chain) {
  std::string s;
  for (const Node& n : chain) {
    if (!s.empty()) s += ' ';
    s += '(';
    s += type_name(n.type);
    switch (n.type) {
      case Type::Str:
        // Goes through a LISP string so that the text is shown the way the printer writes strings.
        s += ' ' + prin1_text(make_string(n.text));
        break;
      case Type::Short:
      case Type::Long:
        s += ' ' + std::to_string(n.integer);
        break;
      case Type::Real:
        s += ' ' + format_real(n.real);
        break;
      default:
        break;
    }
    s += ')';
  }
  return s.empty() ? "()" : s;
}

}  // namespace lisp
