// karlisp against its floor and against another interpreter:
//  - a LISP loop of 100,000 calls of kar_win (it answers without printing) through the real karven
//    process, beside 100,000 bare socketpair round trips of the same frames between two threads;
//  - a loop of one million additions in karlisp, beside the same loop in python3.
// Each interpreter's start-up is measured on its own and taken off, so the ratios compare the
// loops. Prints "lisp_calls ratio: X.XX (target <= 2)" and "lisp_additions ratio: X.XX".
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "link/wire.h"
#include "raw_frames.h"

namespace {

using bench_support::frame_bytes;
using bench_support::read_exact;
using bench_support::write_all;

using Clock = std::chrono::steady_clock;

constexpr int kCalls = 100000;
constexpr int kRuns = 3;  // the best of several runs

std::string bin_dir() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

// Runs a program with its output discarded; the wall time in seconds, or -1 if it failed.
double timed_run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::fflush(stdout);  // the child must not inherit text still to be written
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    FILE* null = std::freopen("/dev/null", "w", stdout);
    (void)null;
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

double best_of(const std::vector<std::string>& args) {
  double best = -1;
  for (int i = 0; i < kRuns; ++i) {
    double t = timed_run(args);
    if (t < 0) return -1;
    best = best < 0 ? t : std::min(best, t);
  }
  return best;
}

std::vector<std::string> karlisp(const std::string& drive, const std::string& expr, bool app) {
  std::vector<std::string> args{bin_dir() + "/karlisp", "-m", "C=" + drive, "--speaker", "off"};
  if (!app) args.push_back("-n");
  args.insert(args.end(), {"-e", expr});
  return args;
}

// kCalls round trips of a kar_win request and a nil result between two threads.
double bare_round_trips() {
  const std::string request = frame_bytes(wire::Kind::Request, wire::subr_payload(28, {}));
  const std::string answer =
      frame_bytes(wire::Kind::Result, wire::result_payload(1, {wire::Node::of(wire::Type::Nil)}));
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return -1;
  std::thread peer([&] {
    std::string buf(request.size(), '\0');
    while (read_exact(fds[1], buf.data(), buf.size()) && write_all(fds[1], answer)) {
    }
  });
  std::string buf(answer.size(), '\0');
  const auto start = Clock::now();
  for (int i = 0; i < kCalls; ++i)
    if (!write_all(fds[0], request) || !read_exact(fds[0], buf.data(), buf.size())) break;
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  ::shutdown(fds[0], SHUT_RDWR);
  peer.join();
  ::close(fds[0]);
  ::close(fds[1]);
  return seconds;
}

void report(const char* name, double loop, double reference, const char* target) {
  if (loop <= 0 || reference <= 0) {
    std::printf("%s ratio: unavailable (a run failed)\n", name);
    return;
  }
  std::printf("%s ratio: %.2f%s\n", name, loop / reference, target);
}

}  // namespace

int main() {
  std::error_code ec;
  const std::string drive = std::filesystem::temp_directory_path().string();

  const std::string calls = "(progn (setq i 0) (while (< i " + std::to_string(kCalls) +
                            ") (kar_win) (setq i (1+ i))) nil)";
  const std::string no_calls =
      "(progn (setq i 0) (while (< i " + std::to_string(kCalls) + ") (setq i (1+ i))) nil)";
  const double with_calls = best_of(karlisp(drive, calls, true));
  const double without_calls = best_of(karlisp(drive, no_calls, true));
  double bare = -1;
  for (int i = 0; i < kRuns; ++i) {
    double t = bare_round_trips();
    bare = bare < 0 ? t : std::min(bare, t);
  }
  const double lisp_calls = with_calls - without_calls;
  std::printf("100000 LISP calls of kar_win: %.3f s (loop with calls %.3f s, without %.3f s)\n",
              lisp_calls, with_calls, without_calls);
  std::printf("100000 bare socketpair round trips: %.3f s\n", bare);
  report("lisp_calls", lisp_calls, bare, " (target <= 2)");

  const std::string adds =
      "(progn (setq i 0 s 0) (while (< i 1000000) (setq s (+ s i) i (1+ i))) nil)";
  const double lisp_adds =
      best_of(karlisp(drive, adds, false)) - best_of(karlisp(drive, "nil", false));
  const double py_adds =
      best_of(
          {"python3", "-c", "i = 0\ns = 0\nwhile i < 1000000:\n    s = s + i\n    i = i + 1\n"}) -
      best_of({"python3", "-c", "pass"});
  std::printf("one million additions: karlisp %.3f s, python3 %.3f s\n", lisp_adds, py_adds);
  report("lisp_additions", lisp_adds, py_adds, "");
  return 0;
}
