// Runs the karlisp of this build as a process, for tests of its command line and lifecycle.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace lisp_test {

/// The build's bin folder (KARVEN_BIN_DIR, set by ctest).
std::string bin_dir();

/// A temporary folder, removed with its contents.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  /// Writes `text` to the file `name` inside the folder; returns its path.
  std::string write(const std::string& name, const std::string& text) const;

 private:
  std::string path_;
};

struct Finished {
  int status = -1;  // exit status, or 128 + signal
  std::string out, err;
};

/// karlisp started with `args`, standard input from `input`, in its own process group, with
/// `env` added to the environment ("NAME=value"; "NAME" alone removes NAME).
class Karlisp {
 public:
  Karlisp(const std::vector<std::string>& args, const std::string& input = "",
          const std::vector<std::string>& env = {});
  ~Karlisp();
  Karlisp(const Karlisp&) = delete;
  Karlisp& operator=(const Karlisp&) = delete;

  pid_t pid() const { return pid_; }
  /// Waits up to `timeout_ms` until standard output contains `text`; false if it never does.
  bool wait_for_output(const std::string& text, int timeout_ms);
  std::string output() const;
  /// Waits for the end (killing it after `timeout_ms`) and collects both streams.
  Finished finish(int timeout_ms = 20000);

 private:
  TempDir dir_;
  pid_t pid_ = -1;
  int status_ = -1;
};

/// Runs karlisp to its end.
Finished run_karlisp(const std::vector<std::string>& args, const std::string& input = "",
                     const std::vector<std::string>& env = {});

/// True while process `pid` exists and is not a zombie.
bool process_alive(pid_t pid);

}  // namespace lisp_test
