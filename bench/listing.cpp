// Times kar_dir "*.*" over a folder of 10,000 files, the whole call through karlisp and the link
// included, beside `ls -l` and `ls -f` of the same folder, and prints the ratios.
//
//   bench_listing [FILES]        (karlisp is looked for beside this program)
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

// Compares whole processes, start-up included, by spawning each command and timing it until it has
// exited. main fills a temporary folder, has karlisp count it once as a check, and stops with
// status 1 if the count is not in the output. Each command then goes through median_seconds, which
// repeats run and keeps the middle time. The last figures separate the cost of one kar_dir call
// from that of starting karlisp.
extern char** environ;

namespace {

namespace fs = std::filesystem;

/// Runs `argv` with its standard output into `out` (when given) or /dev/null. False unless it
/// exits with status 0.
bool run(const std::vector<std::string>& argv, std::string* out) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end has to go before the loop below, or read would never see
  // end of file, even after the child exits.
  close(pipe_fds[1]);
  char buf[65536];
  ssize_t n = 0;
  // Draining comes before waitpid, because a child with more output than the pipe holds would
  // block in its write and never exit. With `out` null the bytes are read and dropped.
  while ((n = read(pipe_fds[0], buf, sizeof buf)) > 0) {
    if (out != nullptr) out->append(buf, static_cast<size_t>(n));
  }
  close(pipe_fds[0]);
  if (rc != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

/// Median wall time in seconds of `runs` runs of `argv`, after one warm-up run.
double median_seconds(const std::vector<std::string>& argv, int runs) {
  if (!run(argv, nullptr)) {
    std::fprintf(stderr, "bench_listing: %s failed\n", argv[0].c_str());
    std::exit(1);
  }
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    run(argv, nullptr);
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  // With 7 runs this is index 3, the fourth fastest, so one slow run does not shift the result.
  return times[times.size() / 2];
}

std::string karlisp_path() {
  // The link names the running binary itself, so the lookup depends on neither the working
  // directory nor argv[0].
  fs::path self = fs::read_symlink("/proc/self/exe");
  return (self.parent_path() / "karlisp").string();
}

}  // namespace

int main(int argc, char** argv) {
  const int files = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int runs = 7;
  const int repeats = 20;
  testing_support::ScopedTempDir dir;
  for (int i = 0; i < files; ++i) {
    char name[16];
    // File 42 becomes f0000042.txt: eight characters, a dot and three more, up to number 9999999.
    std::snprintf(name, sizeof name, "f%07d.txt", i);
    std::ofstream(dir / name) << "x";
  }
  const std::string karlisp = karlisp_path();
  const std::string mount = "C=" + dir.path();

  std::string printed;
  if (!run({karlisp, "-m", mount, "-e", "(length (kar_dir \"*.*\"))"}, &printed) ||
      printed.find(std::to_string(files)) == std::string::npos) {
    std::fprintf(stderr, "bench_listing: karlisp did not list %d files: %s\n", files,
                 printed.c_str());
    return 1;
  }

  double one_call = median_seconds({karlisp, "-m", mount, "-e", "(length (kar_dir \"*.*\"))"},
                                   runs);
  double empty = median_seconds({karlisp, "-m", mount, "-e", "nil"}, runs);
  std::string repeat_expr = "(repeat " + std::to_string(repeats) + " (kar_dir \"*.*\"))";
  double repeated = median_seconds({karlisp, "-m", mount, "-e", repeat_expr}, runs);
  double ls_l = median_seconds({"ls", "-l", dir.path()}, runs);
  double ls_f = median_seconds({"ls", "-f", dir.path()}, runs);
  // Start-up is taken off before dividing: 0.210 s for 20 calls and 0.010 s for none give 0.010 s
  // a call.
  double per_call = (repeated - empty) / repeats;

  std::printf("files: %d\n", files);
  std::printf("karlisp one kar_dir call (whole process): %.4f s\n", one_call);
  std::printf("karlisp start and stop alone:             %.4f s\n", empty);
  std::printf("kar_dir call inside one karlisp:          %.4f s\n", per_call);
  std::printf("ls -l: %.4f s   ls -f: %.4f s\n", ls_l, ls_f);
  std::printf("listing_vs_ls_l ratio: %.2f (target < 1)\n", one_call / ls_l);
  std::printf("listing_vs_ls_f ratio: %.2f\n", one_call / ls_f);
  std::printf("in-karlisp call vs ls -l: %.2f, vs ls -f: %.2f\n", per_call / ls_l, per_call / ls_f);
  return 0;
}
