// Forked children that act as other KARVEN processes: each builds its own DOS machine over the
// test's folders and runs a piece of work, its outcome an exit status.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

#include "dos/machine.h"

namespace ini_tests {

/// Starts a child with C: on `c_folder` and D: on `d_folder` (C: current) that runs `work` and
/// exits with its result (100 when its machine cannot be built). `prepare`, when given, runs
/// first, before the machine is built; a non-zero result ends the child with it. Returns the
/// child's pid.
inline pid_t start_child(const std::string& c_folder, const std::string& d_folder,
                         const std::function<int()>& work,
                         const std::function<int()>& prepare = nullptr) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  if (prepare) {
    if (const int status = prepare()) ::_exit(status);
  }
  dos::Config config;
  config.mounts = {{'C', c_folder}, {'D', d_folder}};
  config.current = 'C';
  config.speaker = "off";
  std::string error;
  std::unique_ptr<dos::Machine> m = dos::Machine::create(config, error);
  if (!m) ::_exit(100);
  dos::install_machine(m.get());
  ::_exit(work());
}

/// Waits for `pid`: its exit status, or 128 + the signal that ended it.
inline int wait_child(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

}  // namespace ini_tests
