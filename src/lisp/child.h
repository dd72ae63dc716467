// One application process: started with its end of a socketpair, ended and reaped.
#pragma once

#include <sys/types.h>

#include <string>

namespace lisp {

class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  /// Kills and reaps a child that is still running.
  ~ChildProcess();

  /// Starts `path` with one end of a new socketpair inherited as a descriptor whose number is in
  /// KARVEN_LINK_FD; the host keeps the other end (close-on-exec). The child ignores Ctrl-C (it
  /// is the host's to handle) and is killed if the host dies. With `stdout_to_stderr` the
  /// child's standard output goes to the host's standard error. False with `error` set.
  bool start(const std::string& path, bool stdout_to_stderr, std::string& error);

  int fd() const { return fd_; }
  pid_t pid() const { return pid_; }
  bool running() const { return pid_ > 0; }

  /// Closes the host's end, waits up to `grace_ms` for the child to exit, kills it if it has
  /// not, and reaps it. Returns how it ended ("exit status 0", "killed by signal 9").
  std::string finish(int grace_ms);

 private:
  int fd_ = -1;
  pid_t pid_ = -1;
};

}  // namespace lisp
