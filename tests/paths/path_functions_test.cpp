/*
 * Calls the handlers kar_fullpath, kar_makepath and kar_splitpath with argument chains and checks
 * the values they give back. strs builds a chain of strings, call runs the handler on it, and
 * value_text or texts_of turns the outcome into text to compare. The handlers put a to z in upper
 * case, and answer nil both for a wrong argument list and for a path that is too long or cannot be
 * composed. Full paths depend on the current directory, which the table sets row by row.
 */
#include "paths/path_functions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/handler_calls.h"
#include "support/dos_fixture.h"

namespace {

using testing_support::call;
using testing_support::strs;
using testing_support::texts_of;
using testing_support::value_text;

class PathFunctions : public testing_support::DosFixture {
 protected:
  void SetUp() override {
    // Must come first: the override replaces the base version, and the drive is used right after.
    DosFixture::SetUp();
    c_drive.mkdir("ACAD");
  }
};

struct OneArgCase {
  const char* cwd;
  std::string arg;
  std::string expected;  // "nil" for nil
};

TEST_F(PathFunctions, FullPathOfAnArgument) {
  // The length is 3 + 128 * 2 = 259; the lambda is called on the spot to build the repeated part.
  const std::string dots = "C:\\" + [] {
    std::string s;
    for (int i = 0; i < 128; ++i) s += ".\\";
    return s;
  }();  // 259 characters that compose to the root
  // The length limit applies to the argument as given: dots with one more dot is refused although
  // it would compose to the root. Bytes above the ASCII range pass through unchanged while the x
  // between them becomes X.
  const OneArgCase cases[] = {
      {"C:\\ACAD", "", "C:\\ACAD"},
      {"C:\\", "c:/acad/../support/./x.lsp", "C:\\SUPPORT\\X.LSP"},
      {"C:\\ACAD", "\\", "C:\\"},
      {"C:\\ACAD", "c:", "C:\\ACAD"},
      {"C:\\", "..", "nil"},
      {"C:\\", "a//b", "nil"},
      {"C:\\", "*.dwg", "C:\\*.DWG"},
      {"C:\\ACAD", "*.dwg", "C:\\ACAD\\*.DWG"},
      {"C:\\", "//server/share/x", "\\\\SERVER\\SHARE\\X"},
      {"C:\\", "\\\\server\\\\share", "nil"},
      {"C:\\", "c:\\\xe4\xf6x\x84", "C:\\\xe4\xf6X\x84"},  // a to z only
      {"C:\\", dots, "C:\\"},
      {"C:\\", dots + ".", "nil"},  // 260 characters: more than the path buffer holds
      {"C:\\", "c:/" + std::string(256, 'n'), "C:\\" + std::string(256, 'N')},  // 259 fit
  };
  for (const OneArgCase& c : cases) {
    ASSERT_EQ(machine->change_dir(c.cwd), 0);
    EXPECT_EQ(value_text(call(kar_fullpath, strs({c.arg}))), c.expected)
        << "cwd=" << c.cwd << " arg=" << c.arg;
  }
}

TEST_F(PathFunctions, BadArgumentListsGiveNil) {
  // Both handlers take exactly one string, so they share these lists: none, a wrong type, nil, and
  // one argument too many.
  const std::vector<wire::Chain> bad = {
      {},
      {wire::Node::shrt(1)},
      {wire::Node::of(wire::Type::Nil)},
      strs({"a", "b"}),
      {wire::Node::str("a"), wire::Node::shrt(1)},
  };
  for (int (*handler)(resbuf*) : {kar_fullpath, kar_splitpath}) {
    for (const wire::Chain& args : bad)
      EXPECT_TRUE(call(handler, args).is_nil()) << "arguments=" << args.size();
  }
  // Exactly four strings are needed; the last two lists have the right count but a number in the
  // third or fourth place.
  const std::vector<wire::Chain> bad_make = {
      {},
      strs({"c", "d", "n"}),
      strs({"c", "d", "n", "e", "x"}),
      {wire::Node::str("c"), wire::Node::str("d"), wire::Node::shrt(1), wire::Node::str("e")},
      {wire::Node::str("c"), wire::Node::str("d"), wire::Node::str("n"), wire::Node::rl(1.0)},
  };
  for (const wire::Chain& args : bad_make)
    EXPECT_TRUE(call(kar_makepath, args).is_nil()) << "arguments=" << args.size();
}

struct MakeCase {
  std::string drive, dir, name, ext;
  std::string expected;
};

TEST_F(PathFunctions, MakePathComposesAndNormalises) {
  const std::string long_name(259, 'n');
  // In the first row the drive gets its colon, the slashes become backslashes, the extension gets
  // its dot, and the whole goes to upper case. In the last row only the length of the drive
  // argument matters: make_path would use just its first character, but an argument of 260
  // characters is refused.
  const MakeCase cases[] = {
      {"c", "/acad/", "test", "dwg", "C:\\ACAD\\TEST.DWG"},
      {"c:", "acad", "x", ".lsp", "C:ACAD\\X.LSP"},
      {"", "", "", "", ""},
      {"d", "a/b", "n", "e", "D:A\\B\\N.E"},
      {"", "", "\xe4z", "", "\xe4Z"},
      {"", "", long_name, "", std::string(259, 'N')},
      {"", "", long_name, "e", "nil"},         // the result would be 261 characters
      {"", "", long_name + "n", "", "nil"},    // an argument over 259 characters
      {std::string(260, 'c'), "", "", "", "nil"},
  };
  for (const MakeCase& c : cases) {
    EXPECT_EQ(value_text(call(kar_makepath, strs({c.drive, c.dir, c.name, c.ext}))), c.expected)
        << "drive=" << c.drive << " dir=" << c.dir << " name=" << c.name << " ext=" << c.ext;
  }
}

struct SplitCase {
  std::string arg;
  std::vector<std::string> expected;  // empty: nil
};

TEST_F(PathFunctions, SplitPathGivesFourStrings) {
  // The row with 255 d's is 259 characters long and is accepted. Its directory, 257 characters
  // with both backslashes, is cut to 255, which leaves the first backslash and 254 D's and loses
  // the closing one.
  const SplitCase cases[] = {
      {"c:\\acad\\test.dwg", {"C:", "\\ACAD\\", "TEST", ".DWG"}},
      {"readme", {"", "", "README", ""}},
      {"c:\\a.b\\file", {"C:", "\\A.B\\", "FILE", ""}},
      {"x.tar.gz", {"", "", "X.TAR", ".GZ"}},
      {".cfg", {"", "", "", ".CFG"}},
      {"c:/acad/x.lsp", {"C:", "\\ACAD\\", "X", ".LSP"}},
      {"", {"", "", "", ""}},
      {"d:\xe4.\xf6x", {"D:", "", "\xe4", ".\xf6X"}},
      {"c:\\" + std::string(255, 'd') + "\\", {"C:", "\\" + std::string(254, 'D'), "", ""}},
      {std::string(260, 'n'), {}},
  };
  for (const SplitCase& c : cases) {
    host::CallOutcome outcome = call(kar_splitpath, strs({c.arg}));
    // An empty list can stand for nil because even an empty argument gives four strings.
    if (c.expected.empty()) {
      EXPECT_TRUE(outcome.is_nil()) << "arg=" << c.arg;
    } else {
      EXPECT_EQ(texts_of(outcome), c.expected) << "arg=" << c.arg;
    }
  }
}

TEST_F(PathFunctions, SplitPathShortOfMemoryGivesNil) {
  // Comparing this count with the later ones shows that neither the failing call nor the normal
  // one leaves a buffer behind.
  long before = host::live_result_buffers();
  host::fail_result_buffer(1);
  host::CallOutcome outcome = call(kar_splitpath, strs({"c:\\acad\\x.lsp"}));
  // Reset before the checks, so that the second call and later tests do not run with the failure
  // still set.
  host::fail_result_buffer(0);
  EXPECT_TRUE(outcome.is_nil());
  EXPECT_EQ(host::live_result_buffers(), before);
  // The returned outcome is a temporary and is destroyed at the end of this statement, before the
  // buffers are counted.
  call(kar_splitpath, strs({"c:\\acad\\x.lsp"}));
  EXPECT_EQ(host::live_result_buffers(), before);
}

}  // namespace
