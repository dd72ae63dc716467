// The Command: prompt on a terminal (a pseudo-terminal here): continuation lines, Ctrl-C on the
// input and on a running evaluation, Ctrl-D, and the history file.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "karlisp_process.h"

namespace {

// Runs karlisp as the child of a pseudo-terminal. fd_ carries both the keys typed and the output,
// and screen_ holds output that was read but not yet matched. Successive expect calls therefore
// check the order of what appears.
class Terminal {
 public:
  explicit Terminal(const std::string& data_home) {
    pid_ = forkpty(&fd_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      // Sends the history file into the test's own folder, where the test reads it back.
      setenv("XDG_DATA_HOME", data_home.c_str(), 1);
      setenv("TERM", "dumb", 1);
      const std::string karlisp = lisp_test::bin_dir() + "/karlisp";
      execl(karlisp.c_str(), "karlisp", "-n", static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  // Cleans up after a test that stopped at a failed ASSERT; after wait_exit pid_ is -1 and only
  // the descriptor is left to close.
  ~Terminal() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  void type(const std::string& keys) {
    // A failed ASSERT returns from this method only; the calling test goes on.
    ASSERT_EQ(write(fd_, keys.data(), keys.size()), ssize_t(keys.size()));
  }

  /// Reads until the screen (everything read since the last call) holds `text`.
  bool expect(const std::string& text, int timeout_ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (screen_.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            end - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0) return false;
      pollfd p{fd_, POLLIN, 0};
      // A timeout or an interrupted poll goes back to the loop head, where the deadline decides.
      if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char buf[4096];
      ssize_t n = read(fd_, buf, sizeof buf);
      // On Linux a read from the master side fails once the child's side is closed, so a child
      // that ended stops the wait early.
      if (n <= 0) return false;
      screen_.append(buf, static_cast<size_t>(n));
    }
    // Output behind the match is kept for the next call.
    screen_.erase(0, screen_.find(text) + text.size());
    return true;
  }
  const std::string& screen() const { return screen_; }

  int wait_exit() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  int fd_ = -1;
  pid_t pid_ = -1;
  std::string screen_;
};

TEST(Prompt, EditsEvaluatesCancelsAndKeepsHistory) {
  lisp_test::TempDir data;
  Terminal t(data.path());
  ASSERT_TRUE(t.expect("Command: ")) << t.screen();
  // The Enter key sends \r; in the output the terminal turns each newline into \r\n, as the
  // expected texts below show.
  t.type("(+ 1\r");
  ASSERT_TRUE(t.expect("(_> ")) << "an unfinished form continues: " << t.screen();
  t.type("2)\r");
  ASSERT_TRUE(t.expect("3\r\nCommand: ")) << t.screen();
  t.type("(car 1)\r");
  ASSERT_TRUE(t.expect("; error: bad argument type: consp 1\r\nCommand: ")) << t.screen();
  t.type("(setq q 1");
  // Gives the text time to reach the input line, so that Ctrl-C finds something to cancel.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  t.type("\x03");
  ASSERT_TRUE(t.expect("*Cancel*")) << "Ctrl-C cancels the input: " << t.screen();
  ASSERT_TRUE(t.expect("Command: ")) << t.screen();
  t.type("!q\r");
  ASSERT_TRUE(t.expect("nil\r\nCommand: "))
      << "the cancelled input was not evaluated: " << t.screen();
  t.type("(while t)\r");
  // Lets the endless loop start, so that this Ctrl-C hits the evaluation and not the prompt.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  t.type("\x03");
  ASSERT_TRUE(t.expect("; error: Function cancelled")) << t.screen();
  ASSERT_TRUE(t.expect("Command: ")) << t.screen();
  t.type("\x04");
  EXPECT_EQ(t.wait_exit(), 0);
  // Read after the exit, so it does not matter whether lines are saved one by one or at the end.
  // The cancelled loop must be there too.
  std::ifstream history(data.path() + "/karlisp/history");
  std::stringstream content;
  content << history.rdbuf();
  EXPECT_NE(content.str().find("(while"), std::string::npos) << content.str();
}

}  // namespace
