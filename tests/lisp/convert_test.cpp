// Values and the chains that carry them over a link: round trips, and chains that are no value.
#include "lisp/convert.h"

#include <gtest/gtest.h>

#include "lisp/printer.h"
#include "lisp/reader.h"

namespace {

using wire::Node;
using wire::Type;

// The check is EXPECT because ASSERT's bare return does not compile in a function that returns a
// value. A text that fails to read is recorded as a failure, and the caller goes on with whatever
// v holds.
lisp::Value read_value(lisp::SymbolTable& symbols, const std::string& text) {
  lisp::Reader reader(symbols, text);
  lisp::Value v;
  std::string error;
  EXPECT_EQ(reader.read(v, error), lisp::ReadStatus::Ok) << text << ": " << error;
  return v;
}

TEST(Convert, ValuesGoThereAndBack) {
  // The integers sit on the edges of the 16-bit and 32-bit ranges: 32767 is the last that fits 16
  // bits, 32768 the first that does not.
  const char* values[] = {
      "1",
      "-32768",
      "32767",
      "32768",
      "-2147483648",
      "2.5",
      "\"text\"",
      "\"\"",
      "nil",
      "(1 2 3)",
      "(1 . 2)",
      "(1 2 . 3)",
      "((1 . \"b\") nil (T))",
      "((((1))))",
      "(nil . nil)",
  };
  lisp::SymbolTable symbols;
  for (const char* text : values) {
    lisp::Value v = read_value(symbols, text);
    wire::Chain chain;
    std::string error;
    ASSERT_TRUE(lisp::append_argument(v, chain, error)) << "value=" << text << ": " << error;
    lisp::Value back;
    ASSERT_TRUE(lisp::value_of_chain(symbols, chain, back, error))
        << "value=" << text << ": " << error;
    // Printed forms are compared, so a number that came back in another integer width but prints
    // alike would pass here; ArgumentEncoding pins the node types.
    EXPECT_EQ(lisp::prin1_text(back), lisp::prin1_text(v)) << "value=" << text;
  }
}

TEST(Convert, ArgumentEncoding) {
  lisp::SymbolTable symbols;
  struct Row {
    const char* value;
    wire::Chain chain;
  };
  // 40000 is above 32767 and so needs a long node. In the dotted pair DotEnd stands between the
  // two halves, and ListEnd still closes the list.
  const Row rows[] = {
      {"7", {Node::shrt(7)}},
      {"40000", {Node::lng(40000)}},
      {"T", {Node::of(Type::T)}},
      {"(1 . \"x\")",
       {Node::of(Type::ListBegin), Node::shrt(1), Node::of(Type::DotEnd), Node::str("x"),
        Node::of(Type::ListEnd)}},
  };
  for (const Row& r : rows) {
    wire::Chain chain;
    std::string error;
    ASSERT_TRUE(lisp::append_argument(read_value(symbols, r.value), chain, error)) << r.value;
    EXPECT_EQ(chain, r.chain) << "value=" << r.value;
  }
  wire::Chain chain;
  std::string error;
  // A plain symbol has no encoding and is refused, unlike T above. The error names it in upper
  // case although the text was in lower case.
  EXPECT_FALSE(lisp::append_argument(read_value(symbols, "sym"), chain, error));
  EXPECT_NE(error.find("SYM"), std::string::npos) << error;
}

TEST(Convert, ChainsThatAreNoValue) {
  const Node lb = Node::of(Type::ListBegin), le = Node::of(Type::ListEnd),
             dot = Node::of(Type::DotEnd);
  // Each row breaks one rule: a list left open, an end or dot outside a list, a dot without
  // exactly one value on either side, two values at the top level, or Void beside or inside
  // something else.
  const wire::Chain bad[] = {
      {lb},
      {le},
      {dot},
      {lb, dot, le},
      {lb, Node::shrt(1), dot, le},
      {lb, Node::shrt(1), dot, Node::shrt(2), Node::shrt(3), le},
      {Node::shrt(1), Node::shrt(2)},
      {Node::of(Type::Void), Node::shrt(1)},
      {lb, Node::of(Type::Void), le},
  };
  lisp::SymbolTable symbols;
  for (size_t i = 0; i < std::size(bad); ++i) {
    lisp::Value v;
    std::string error;
    EXPECT_FALSE(lisp::value_of_chain(symbols, bad[i], v, error)) << "row " << i;
    EXPECT_NE(error.find("malformed value"), std::string::npos) << "row " << i << ": " << error;
  }
  lisp::Value v;
  std::string error;
  // Void is accepted only when it is the whole chain, and gives the null symbol. An empty chain
  // gives nil, which is a different value.
  ASSERT_TRUE(lisp::value_of_chain(symbols, {Node::of(Type::Void)}, v, error));
  EXPECT_TRUE(v.is(lisp::Tag::Sym) && v.as<lisp::Symbol>() == symbols.null_symbol());
  ASSERT_TRUE(lisp::value_of_chain(symbols, {}, v, error));
  EXPECT_TRUE(v.nil());
}

}  // namespace
