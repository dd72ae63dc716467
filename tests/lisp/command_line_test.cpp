// karlisp's command line: -e and scripts, exit statuses, the drive table, piped input.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "karlisp_process.h"

namespace {

using lisp_test::run_karlisp;
using lisp_test::TempDir;

// Starts the karlisp program once for each row of a table and compares its exit status, its
// standard output and a piece of its standard error. In these rows 0 means success, 1 an error
// while running Lisp and 2 a command line that was refused, unless quit gives its own number.
// Arguments pass through expand first, so rows can name files in a folder known only at run time.
// Two further tests check what the table leaves open: the place of the banner and the text of the
// help.
struct Case {
  const char* name;
  std::vector<std::string> args;  // "@" stands for the temporary folder
  const char* input;
  int status;
  const char* out;      // exact standard output, or null for "not checked"
  const char* err_has;  // a text standard error must hold, or null
};

// Each '@' becomes dir, so "@/ok.lsp" turns into a full path. The search starts again from the
// front after each replacement, so dir itself must not hold an '@'.
std::vector<std::string> expand(std::vector<std::string> args, const std::string& dir) {
  for (std::string& a : args)
    for (size_t at; (at = a.find('@')) != std::string::npos;) a.replace(at, 1, dir);
  return args;
}

TEST(CommandLine, Cases) {
  // Values of -e are echoed in Lisp form, so (princ "x") shows x and then "x", while (princ)
  // echoes nothing. An error in -e or a script stops everything after it, but piped input goes on:
  // after (car 1) fails, the next form still prints 5 and only the status stays 1. A form may span
  // piped lines, as (+ 2 and 3) do. Drive rows read the table back through getenv, which shows
  // that letters are made capital and that "a=" gives a drive with an empty folder name.
  const Case cases[] = {
      {"values echoed",
       {"-n", "-e", "(+ 1 2) \"s\"", "-e", "'(a . 1)"},
       "",
       0,
       "3\n\"s\"\n(A . 1)\n",
       nullptr},
      {"printed text first", {"-n", "-e", "(princ \"x\")"}, "", 0, "x\n\"x\"\n", nullptr},
      {"null symbol echoes nothing", {"-n", "-e", "(princ)"}, "", 0, "", nullptr},
      {"value after unfinished line",
       {"-n", "-e", "(progn (princ \"a\") (princ)) 5"},
       "",
       0,
       "a\n5\n",
       nullptr},
      {"error stops the rest",
       {"-n", "-e", "1 (car 1) 2", "-e", "3"},
       "",
       1,
       "1\n",
       "; error: bad argument type: consp 1\n"},
      {"syntax error in -e",
       {"-n", "-e", "(+ 1"},
       "",
       1,
       "",
       "malformed list on input (line 1, column 1)"},
      {"quit with status", {"-n", "-e", "(quit 3)", "-e", "4"}, "", 3, "", nullptr},
      {"exit", {"-n", "-e", "(exit)"}, "", 0, "", nullptr},
      {"script", {"-n", "@/ok.lsp"}, "", 0, "from script\n", nullptr},
      {"script error",
       {"-n", "@/bad.lsp", "@/ok.lsp"},
       "",
       1,
       "",
       "; error: no function definition: NOPE\n"},
      {"missing script", {"-n", "@/none.lsp"}, "", 1, "", "LOAD failed: \"@/none.lsp\""},
      {"piped input", {"-n"}, "(+ 1 2)\n(car 1)\n(+ 2\n 3)\n", 1, "3\n5\n", "consp 1"},
      {"piped unfinished form",
       {"-n"},
       "(+ 1 2)\n(list\n",
       1,
       "3\n",
       "malformed list on input (line 1, column 1)"},
      {"piped quit", {"-n"}, "1\n(quit)\n2\n", 0, "1\n", nullptr},
      {"current drive default",
       {"-n", "-m", "D=@", "-e", "(getenv \"KARVEN_CURRENT_DRIVE\")"},
       "",
       0,
       "\"D\"\n",
       nullptr},
      {"drive without media",
       {"-n", "-m", "C=@", "-m", "a=", "-d", "a", "-e",
        "(list (getenv \"KARVEN_DRIVE_A\") (getenv \"KARVEN_CURRENT_DRIVE\"))"},
       "",
       0,
       "(\"\" \"A\")\n",
       nullptr},
      {"folder made absolute",
       {"-n", "-m", "C=@/./", "-e", "(= (getenv \"KARVEN_DRIVE_C\") (getenv \"EXPECT_C\"))"},
       "",
       0,
       "T\n",
       nullptr},
      {"inherited table dropped",
       {"-n", "-m", "C=@", "-e", "(getenv \"KARVEN_DRIVE_Q\")"},
       "",
       0,
       "nil\n",
       nullptr},
      {"dos version",
       {"-n", "--dos-version", "5.0", "-e", "(getenv \"KARVEN_DOS_VERSION\")"},
       "",
       0,
       "\"5.0\"\n",
       nullptr},
      {"speaker",
       {"-n", "--speaker", "off", "-e", "(getenv \"KARVEN_SPEAKER\")"},
       "",
       0,
       "\"off\"\n",
       nullptr},
      {"speaker file made absolute",
       {"-n", "--speaker", "tone.wav", "-e",
        "(= (getenv \"KARVEN_SPEAKER\") (getenv \"EXPECT_WAV\"))"},
       "",
       0,
       "T\n",
       nullptr},
      {"missing folder", {"-n", "-m", "C=@/missing", "-e", "1"}, "", 2, "", "does not exist"},
      {"not a folder", {"-n", "-m", "C=@/ok.lsp", "-e", "1"}, "", 2, "", "is not a folder"},
      {"bad letter", {"-n", "-m", "1=@", "-e", "1"}, "", 2, "", "bad mount"},
      {"no equals", {"-n", "-m", "C", "-e", "1"}, "", 2, "", "bad mount"},
      {"letter twice", {"-n", "-m", "C=@", "-m", "c=@", "-e", "1"}, "", 2, "", "mounted twice"},
      {"current not mounted", {"-n", "-m", "C=@", "-d", "E", "-e", "1"}, "", 2, "", "not mounted"},
      {"bad version", {"-n", "--dos-version", "six", "-e", "1"}, "", 2, "", "bad DOS version"},
      {"unknown option", {"--frobnicate"}, "", 2, "", "unknown option"},
      {"missing argument", {"-e"}, "", 2, "", "needs an argument"},
      {"help", {"--help"}, "", 0, nullptr, nullptr},
      {"version", {"--version"}, "", 0, "karlisp 2.0\n", nullptr},
      {"application missing at start",
       {"--app-path", "@/none", "-e", "(+ 1 1)"},
       "",
       1,
       "2\n",
       "xload failed: karven: no such application"},
      {"trace",
       {"--trace", "-e", "(kar_win)"},
       "",
       0,
       nullptr,
       "[karven <-] REQUEST 102 function 28"},
  };
  // The folder must outlive the loop, since every row may use it. none.lsp and missing are never
  // created, because rows depend on their absence.
  TempDir dir;
  // The doubled backslash puts \n into the Lisp text itself. The setq is there to show that values
  // in a script are not echoed: its 1 must not appear in the output.
  dir.write("ok.lsp", "(princ \"from script\\n\")\n(setq x 1)\n");
  dir.write("bad.lsp", "(nope)\n");
  for (const Case& c : cases) {
    // KARVEN_DRIVE_Q plays a table inherited from outside, which a mount of C must drop. The two
    // EXPECT_ variables bring paths known only now into the Lisp code, which compares them itself
    // and prints T.
    auto r = run_karlisp(expand(c.args, dir.path()), c.input,
                         {"KARVEN_DRIVE_Q=/tmp", "EXPECT_C=" + dir.path(),
                          "EXPECT_WAV=" + std::filesystem::current_path().string() + "/tone.wav"});
    EXPECT_EQ(r.status, c.status) << "case=" << c.name << "\nstderr: " << r.err;
    if (c.out) {
      EXPECT_EQ(r.out, c.out) << "case=" << c.name;
    }
    if (c.err_has) {
      // The wanted text may hold an '@' as well, as in the LOAD message; expand takes a list, so
      // the text goes in as a list of one.
      std::string want = expand({c.err_has}, dir.path())[0];
      EXPECT_NE(r.err.find(want), std::string::npos) << "case=" << c.name << "\nstderr: " << r.err;
    }
  }
}

TEST(CommandLine, BannerComesBeforeTheFirstValue) {
  auto r = run_karlisp({"-e", "(ads)"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Two characters come before the banner, so it is found at 2 and not at 0.
  EXPECT_EQ(r.out.find("KARVEN Release 2_c1"), 2u) << r.out;
  // The value must be the very end of the output, which proves that the banner was printed before
  // it and nothing after.
  EXPECT_TRUE(r.out.ends_with("\n(\"karven\")\n")) << r.out;
}

// The help row in the table checks only the status and leaves the output open, so a missing option
// name is noticed here alone.
TEST(CommandLine, HelpNamesEveryOption) {
  auto r = run_karlisp({"--help"});
  for (const char* option : {"--mount", "--drive", "--eval", "--no-app", "--app-path",
                             "--dos-version", "--speaker", "--trace", "--help", "--version"})
    EXPECT_NE(r.out.find(option), std::string::npos) << "option=" << option;
}

}  // namespace
