// Helpers for tests that call handlers in process and read back their values.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "host/test_host.h"
#include "link/wire.h"

namespace testing_support {

/// An argument chain of strings.
inline wire::Chain strs(std::initializer_list<std::string_view> texts) {
  wire::Chain chain;
  for (std::string_view t : texts) chain.push_back(wire::Node::str(t));
  return chain;
}

/// The texts of a value that is a list of strings; empty for nil (any other value fails).
inline std::vector<std::string> texts_of(const host::CallOutcome& outcome) {
  std::vector<std::string> texts;
  if (outcome.is_nil()) return texts;
  const wire::Chain& value = outcome.value;
  if (value.size() < 2 || value.front().type != wire::Type::ListBegin ||
      value.back().type != wire::Type::ListEnd) {
    ADD_FAILURE() << "the value is not a list (" << value.size() << " nodes)";
    return texts;
  }
  for (size_t i = 1; i + 1 < value.size(); ++i) {
    EXPECT_EQ(value[i].type, wire::Type::Str) << "element " << i;
    texts.push_back(value[i].text);
  }
  return texts;
}

/// Calls `handler` and checks the handler contract: RTNORM and exactly one value.
inline host::CallOutcome call(int (*handler)(resbuf*), const wire::Chain& args) {
  host::CallOutcome outcome = host::call_handler(handler, args);
  EXPECT_EQ(outcome.status, RTNORM);
  EXPECT_EQ(outcome.value_calls, 1);
  return outcome;
}

/// "nil" for nil, else the text of a single string value, else "<other>".
inline std::string value_text(const host::CallOutcome& outcome) {
  if (outcome.is_nil()) return "nil";
  if (outcome.value.size() == 1 && outcome.value[0].type == wire::Type::Str)
    return outcome.value[0].text;
  return "<other>";
}

}  // namespace testing_support
