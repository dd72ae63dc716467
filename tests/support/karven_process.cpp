/*
 * Spawns karven with one end of a socket pair and plays the host on the other. The constructor
 * prepares environment, output files and descriptors; after that, requests go out through send and
 * answers come back through receive, which reply repeats until a RESULT arrives, answering DEFUN
 * frames on the way. Two fields carry the state: fd_ is -1 once the link is closed or was never
 * made, and pid_ is -1 when there is no process left to wait for. Methods test these first, so
 * calls after a failed start return an error.
 */
#include "support/karven_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace testing_support {

namespace {

constexpr int kChildLinkFd = 3;

// KARVEN_ variables of the test's own environment are dropped, so settings in the developer's
// shell cannot change a result; those in `extra` take their place.
std::vector<std::string> child_environment(const std::vector<std::string>& extra, bool link) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "KARVEN_", 7) != 0) env.emplace_back(*e);
  env.insert(env.end(), extra.begin(), extra.end());
  if (link) env.push_back(std::string(wire::kLinkFdVariable) + "=" + std::to_string(kChildLinkFd));
  return env;
}

// The pointers borrow the strings' own buffers, so `strings` must stay alive and unchanged until
// the spawn is done. The closing null ends the array for posix_spawn.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

std::string karven_path() {
  if (const char* dir = std::getenv("KARVEN_BIN_DIR"); dir && *dir)
    return std::string(dir) + "/karven";
  char self[4096];
  // readlink writes no terminator, so its return value is the length.
  ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  std::string path(self, n > 0 ? static_cast<size_t>(n) : 0);
  // "/b/tests/run" becomes "/b/tests/karven". If the link could not be read, path is empty, npos +
  // 1 wraps to 0 and the result is plain "karven".
  return path.substr(0, path.rfind('/') + 1) + "karven";
}

KarvenProcess::KarvenProcess(std::vector<std::string> env, Link link) {
  int fds[2] = {-1, -1};
  // Close-on-exec keeps the host's end out of the child. A copy there would hold the link open,
  // and the child would not see end of file when the host closes it.
  if (link == Link::Given && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
    start_error_ = std::string("socketpair: ") + std::strerror(errno);
    return;
  }
  // Without a link this stays -1, which makes send and receive fail at once.
  fd_ = fds[0];
  std::vector<std::string> env_strings = child_environment(env, link == Link::Given);
  std::vector<char*> envp = pointers(env_strings);
  std::string path = karven_path();
  std::vector<std::string> arg_strings{path};
  std::vector<char*> argv = pointers(arg_strings);
  // Files, unlike pipes, cannot fill up and block a child whose output is not read until later.
  const std::string out_path = logs_ / "stdout", err_path = logs_ / "stderr";

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // dup2 onto the same number clears close-on-exec too (glibc 2.29 and later).
  if (fds[1] >= 0) posix_spawn_file_actions_adddup2(&actions, fds[1], kChildLinkFd);
  int rc = posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The child has its own copy by now. Keeping this one open would hide the child's exit from
  // reads on fd_.
  if (fds[1] >= 0) ::close(fds[1]);
  // posix_spawn returns the error number itself, so errno is not consulted; pid_ may hold anything
  // after a failure.
  if (rc != 0) {
    pid_ = -1;
    start_error_ = "posix_spawn " + path + ": " + std::strerror(rc);
  }
}

// Closing first lets the child see end of file before the wait begins; if it still runs after 5000
// ms, wait_exit kills it.
KarvenProcess::~KarvenProcess() {
  close_link();
  if (pid_ > 0) wait_exit(5000);
}

bool KarvenProcess::send(wire::Kind kind, std::string payload) {
  return fd_ >= 0 && wire::write_frame(fd_, wire::Frame{kind, std::move(payload)});
}

bool KarvenProcess::send_raw(std::string_view bytes) {
  while (fd_ >= 0 && !bytes.empty()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error return; SIGPIPE would end the test
    // program. A short write is normal, and the loop sends the rest.
    ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return fd_ >= 0;
}

bool KarvenProcess::call(int16_t function_code, const wire::Chain& args) {
  return send(wire::Kind::Request, wire::subr_payload(function_code, args));
}

// Two waits are bounded by `timeout_ms`: poll for the first bytes, then the socket timeout for
// each read inside the frame. 2500 ms becomes 2 s and 500000 µs. A peer that hung up also wakes
// poll, so end of file goes on to read_frame and is not taken for a timeout.
wire::ReadStatus KarvenProcess::receive(wire::Frame& frame, std::string& error, int timeout_ms) {
  if (fd_ < 0) {
    error = "link closed";
    return wire::ReadStatus::Error;
  }
  pollfd p{fd_, POLLIN, 0};
  int n;
  do n = ::poll(&p, 1, timeout_ms); while (n < 0 && errno == EINTR);
  if (n <= 0) {
    error = "no frame from karven within " + std::to_string(timeout_ms) + " ms";
    return wire::ReadStatus::Error;
  }
  // karven writes each frame whole; the receive timeout only guards against a stalled half.
  timeval tv{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  return wire::read_frame(fd_, frame, error);
}

Reply KarvenProcess::reply(int16_t defun_status, int refuse_code) {
  Reply r;
  // A runaway peer must not keep the test reading for ever.
  constexpr size_t kMaxFrames = 100000;
  // Only PRINT and DEFUN frames continue the loop, and each adds one entry, so the two sizes count
  // the frames read.
  while (r.prints.size() + r.defuns.size() < kMaxFrames) {
    wire::Frame f;
    wire::ReadStatus st = receive(f, r.error);
    if (st != wire::ReadStatus::Ok) {
      if (st == wire::ReadStatus::Eof) r.error = "end of file";
      return r;
    }
    if (f.kind == wire::Kind::Print) {
      r.prints.push_back(f.payload);
    } else if (f.kind == wire::Kind::Defun) {
      int16_t code = 0;
      std::string name;
      if (!wire::parse_defun(f.payload, code, name, r.error)) return r;
      r.defuns.emplace_back(code, name);
      // With refuse_code 2, code 2 gets -5001 and other codes get defun_status. The answer goes
      // out before the next read, since the peer may be waiting for it.
      send(wire::Kind::DefunReply, wire::status_payload(code == refuse_code ? -5001 : defun_status));
    } else if (f.kind == wire::Kind::Result) {
      r.ok = wire::parse_result(f.payload, r.result_code, r.value, r.error);
      return r;
    } else {
      r.error = "unexpected frame kind " + std::to_string(static_cast<int>(f.kind));
      return r;
    }
  }
  r.error = "no RESULT after " + std::to_string(kMaxFrames) + " frames";
  return r;
}

void KarvenProcess::close_link() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// Polls every 5 ms because waitpid has no timeout of its own. Once the process is collected pid_
// becomes -1, so a second call returns -1 and no later signal can hit a reused process number;
// started() is false from then on.
int KarvenProcess::wait_exit(int timeout_ms) {
  if (pid_ <= 0) return -1;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  int status = 0;
  for (;;) {
    pid_t got = ::waitpid(pid_, &status, WNOHANG);
    if (got == pid_) break;
    if (got < 0 && errno != EINTR) return -1;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      // The blocking waitpid after SIGKILL has collected the process, so no zombie stays behind.
      pid_ = -1;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  pid_ = -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A crash by SIGSEGV (11) gives 139, as a shell would report it.
  return 128 + WTERMSIG(status);
}

std::string KarvenProcess::stdout_text() const { return logs_.read("stdout"); }
std::string KarvenProcess::stderr_text() const { return logs_.read("stderr"); }

}  // namespace testing_support
