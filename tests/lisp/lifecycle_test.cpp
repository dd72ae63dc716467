// Applications around the life of karlisp: a killed host leaves none behind, Ctrl-C waits for the
// result of a call in progress, quitting unloads every application.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "karlisp_process.h"

namespace {

using lisp_test::Karlisp;
using lisp_test::process_alive;

// The pid that (lt_pid) printed as the value of an -e expression.
pid_t printed_pid(const std::string& out) {
  const size_t q = out.find("\"pid ");
  return q == std::string::npos ? -1 : static_cast<pid_t>(std::stol(out.substr(q + 5)));
}

bool gone_within(pid_t pid, int ms) {
  for (int waited = 0; waited < ms; waited += 10) {
    if (!process_alive(pid)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(Lifecycle, KilledHostLeavesNoApplicationRunning) {
  Karlisp k({"-n", "-e", "(xload \"lisptest\")", "-e", "(strcat \"pid \" (lt_pid) \"\\n\")", "-e",
             "(lt_sleep 30000)"});
  ASSERT_TRUE(k.wait_for_output("\\n\"\n", 10000)) << k.output();
  const pid_t app = printed_pid(k.output());
  ASSERT_GT(app, 0) << k.output();
  ASSERT_TRUE(process_alive(app));
  kill(k.pid(), SIGKILL);
  k.finish();
  EXPECT_TRUE(gone_within(app, 5000)) << "application " << app << " outlived its host";
}

TEST(Lifecycle, QuitUnloadsEveryApplication) {
  Karlisp k({"-e", "(xload \"lisptest\")", "-e", "(strcat \"pid \" (lt_pid) \"\\n\")", "-e",
             "(lt_stubborn)"});
  auto r = k.finish();
  ASSERT_EQ(r.status, 0) << r.err;
  const pid_t app = printed_pid(r.out);
  ASSERT_GT(app, 0) << r.out;
  // lt_stubborn made it ignore CLOSE: karlisp killed it rather than wait for ever.
  EXPECT_FALSE(process_alive(app));
}

TEST(Lifecycle, InterruptTakesEffectWhenTheResultHasArrived) {
  // Piped input: the error is reported and reading goes on, so the application's fate shows.
  Karlisp k(
      {"-n"},
      "(xload \"lisptest\")\n(progn (lt_sleep 1500) (setq after 'ran))\nafter\n(lt_echo 5)\n");
  ASSERT_TRUE(k.wait_for_output("\"lisptest\"\n", 10000)) << k.output();
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  kill(-k.pid(), SIGINT);  // the whole process group, as a terminal's Ctrl-C does
  auto r = k.finish();
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_GE(elapsed, std::chrono::milliseconds(1100)) << "the call was not allowed to finish";
  EXPECT_NE(r.err.find("; error: Function cancelled"), std::string::npos) << r.err;
  // The cancel stopped the rest of the form; the application survived Ctrl-C.
  EXPECT_EQ(r.out, "lisptest loaded\n\"lisptest\"\nnil\n(5)\n");
  EXPECT_EQ(r.status, 1);
}

TEST(Lifecycle, ApplicationsThatFailToLoad) {
  struct Row {
    const char* mode;
    const char* out;
    const char* err;
  };
  const Row rows[] = {
      {"exit", "",
       "xload failed: lisptest: its link did not open: end of file on its link (exit status 5)"},
      {"refuse", "", "xload failed: lisptest: the application refused the load request"},
      {"badname", "bad name: -5001\nlisptest loaded\n\"lisptest\"\n(2)\n", nullptr},
  };
  for (const Row& r : rows) {
    auto f = lisp_test::run_karlisp({"-n", "-e", "(xload \"lisptest\")", "-e", "(lt_echo 2)"}, "",
                                    {std::string("LISPTEST_MODE=") + r.mode});
    EXPECT_EQ(f.out, r.out) << "mode=" << r.mode;
    if (r.err) {
      EXPECT_NE(f.err.find(r.err), std::string::npos) << "mode=" << r.mode << "\n" << f.err;
      EXPECT_EQ(f.status, 1) << "mode=" << r.mode;
    } else {
      EXPECT_EQ(f.status, 0) << "mode=" << r.mode << "\n" << f.err;
    }
  }
}

}  // namespace
