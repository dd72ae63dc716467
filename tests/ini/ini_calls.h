// Helpers for the INI tests: handler calls in process, and what a drive's folder holds.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "host/test_host.h"
#include "link/wire.h"
#include "support/handler_calls.h"

namespace ini_tests {

using testing_support::strs;

/// Calls `handler`, checks the handler contract (RTNORM, exactly one value) and gives the value:
/// "nil", "T", the text of a string, else "<other>".
inline std::string call(int (*handler)(resbuf*), const wire::Chain& args) {
  const host::CallOutcome outcome = testing_support::call(handler, args);
  if (outcome.value.size() == 1 && outcome.value[0].type == wire::Type::T) return "T";
  return testing_support::value_text(outcome);
}

/// The names of the entries of host folder `dir`, sorted.
inline std::vector<std::string> entries_of(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

inline std::vector<std::string> names(std::initializer_list<const char*> list) {
  return {list.begin(), list.end()};
}

}  // namespace ini_tests
