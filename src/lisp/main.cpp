// karlisp: a LISP host for KARVEN. The interpreter runs on a thread with a large stack, so that
// deep recursion in LISP reaches its own "stack overflow" error long before the C++ stack ends.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "lisp/interp.h"
#include "lisp/options.h"
#include "lisp/session.h"

namespace {

constexpr size_t kStackBytes = size_t{1} << 30;

struct Run {
  lisp::Options opts;
  std::string exe_folder;
  int status = 0;
};

void* run_thread(void* arg) {
  auto* run = static_cast<Run*>(arg);
  run->status = lisp::run_session(run->opts, run->exe_folder);
  return nullptr;
}

void on_interrupt(int) {
  lisp::Interp::interrupt();
}

void install_signals() {
  struct sigaction sa {};
  sa.sa_handler = on_interrupt;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a read at the prompt returns, so the input can be cancelled
  sigaction(SIGINT, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

std::string exe_folder() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : self.parent_path().string();
}

}  // namespace

int main(int argc, char* argv[]) {
  Run run;
  std::string error;
  switch (lisp::parse_options(argc, argv, run.opts, error)) {
    case lisp::ParseStatus::Done:
      return 0;
    case lisp::ParseStatus::Usage:
      std::fprintf(stderr, "karlisp: %s\nTry 'karlisp --help' for more information.\n",
                   error.c_str());
      return 2;
    case lisp::ParseStatus::Run:
      break;
  }
  if (!lisp::settle_drives(run.opts, error)) {
    std::fprintf(stderr, "karlisp: bad drive table: %s\n", error.c_str());
    return 2;
  }
  lisp::export_environment(run.opts);
  run.exe_folder = exe_folder();
  install_signals();
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kStackBytes);
  pthread_t thread;
  if (pthread_create(&thread, &attr, run_thread, &run) != 0) {
    run_thread(&run);  // no thread: run on this stack
    return run.status;
  }
  // Ctrl-C goes to the interpreter's thread, where the prompt reads.
  sigset_t only_int;
  sigemptyset(&only_int);
  sigaddset(&only_int, SIGINT);
  pthread_sigmask(SIG_BLOCK, &only_int, nullptr);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  return run.status;
}
