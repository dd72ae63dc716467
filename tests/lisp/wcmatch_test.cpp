// The wild-card match, one row per pattern feature.
#include "lisp/wcmatch.h"

#include <gtest/gtest.h>

namespace {

struct Row {
  const char* text;
  const char* pattern;
  bool match;
};

TEST(WildMatch, Table) {
  // A backquote makes the next character literal, and a comma separates alternatives except inside
  // brackets, where it is a member like any other. A ']' directly after '[' is a member too. The
  // last row also guards the running time: it has no b to find, and trying every way to share the
  // a's among the stars would take practically for ever.
  const Row rows[] = {
      {"ABC", "ABC", true},
      {"ABC", "abc", false},
      {"", "", true},
      {"", "*", true},
      {"ABC", "A*", true},
      {"ABC", "*C", true},
      {"ABC", "*B*", true},
      {"ABC", "*D*", false},
      {"ABC", "A?C", true},
      {"AC", "A?C", false},
      {"A1C", "A#C", true},
      {"AXC", "A#C", false},
      {"AXC", "A@C", true},
      {"A-C", "A.C", true},
      {"A1C", "A.C", false},
      {"B", "[ABC]", true},
      {"D", "[ABC]", false},
      {"D", "[~ABC]", true},
      {"m", "[a-z]", true},
      {"M", "[a-z]", false},
      {"-", "[a`-z]", true},
      {"X", "~X", false},
      {"Y", "~X", true},
      {"DWG", "DXF,DWG", true},
      {"BAK", "DXF,DWG", false},
      {"A,B", "A`,B", true},
      {"A*", "A`*", true},
      {"AB", "A`*", false},
      {"]", "[]]", true},
      {"AB", "A[B,C]", true},
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "*a*a*a*a*a*a*a*a*a*b", false},
  };
  for (const Row& r : rows)
    EXPECT_EQ(lisp::wild_match(r.text, r.pattern), r.match)
        << "text=" << r.text << " pattern=" << r.pattern;
}

}  // namespace
