// The real karven process behind a real link, for tests that play the host: spawned with its end
// of a socketpair in KARVEN_LINK_FD, driven frame by frame. Every read has a timeout, so a fault
// shows as a failure, never as a hung test.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "link/wire.h"
#include "support/temp_dir.h"

namespace testing_support {

/// What arrived up to and including one RESULT frame.
struct Reply {
  bool ok = false;                  // a well-formed RESULT arrived
  std::string error;                // why not, otherwise
  int16_t result_code = 0;
  wire::Chain value;
  std::vector<std::string> prints;  // the PRINT frames before it, one text per frame
  std::vector<std::pair<int16_t, std::string>> defuns;  // the DEFUN frames before it
};

class KarvenProcess {
 public:
  enum class Link { Given, None };  // None: started by hand, without KARVEN_LINK_FD

  /// Starts $KARVEN_BIN_DIR/karven (else the karven beside the running test program). `env`
  /// ("NAME=value") replaces every KARVEN_* variable of this process's environment.
  explicit KarvenProcess(std::vector<std::string> env, Link link = Link::Given);
  ~KarvenProcess();
  KarvenProcess(const KarvenProcess&) = delete;
  KarvenProcess& operator=(const KarvenProcess&) = delete;

  bool started() const { return pid_ > 0; }
  /// The host's end of the link, for callers that read and write frames themselves.
  int link_fd() const { return fd_; }
  const std::string& start_error() const { return start_error_; }

  bool send(wire::Kind kind, std::string payload);
  bool send_raw(std::string_view bytes);
  /// Sends a function request.
  bool call(int16_t function_code, const wire::Chain& args = {});
  /// Reads one frame. Ok, Eof, or Error (also when nothing arrives within `timeout_ms`).
  wire::ReadStatus receive(wire::Frame& frame, std::string& error, int timeout_ms = 10000);
  /// Reads frames up to the next RESULT. Each DEFUN is answered with `defun_status` (the
  /// status for the DEFUN of code `refuse_code`, if it is one, is RTERROR instead).
  Reply reply(int16_t defun_status = 5100, int refuse_code = -1);

  /// Closes the host's end of the link.
  void close_link();
  /// Waits for the process to end: its exit status, 128 + the signal that ended it, or -1 when
  /// it had to be killed after `timeout_ms`.
  int wait_exit(int timeout_ms = 10000);
  /// What the process wrote, read back once it has ended.
  std::string stdout_text() const;
  std::string stderr_text() const;

 private:
  ScopedTempDir logs_;
  int fd_ = -1;
  pid_t pid_ = -1;
  std::string start_error_;
};

/// The path of the karven executable the tests run.
std::string karven_path();

}  // namespace testing_support
