// Starting and ending application processes.
#include "lisp/child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "link/wire.h"

// Starts an application process joined to the host by a socketpair, and ends it again. start
// builds the environment and arguments, then forks; the child goes through exec_child and does not
// return, while the host keeps its end in fd_ and the process id in pid_. finish closes that end,
// waits, kills if it must and reaps. The destructor runs it without grace if anything is left.
extern char** environ;

namespace lisp {

namespace {

// The environment for the child, prepared before fork: after it only async-signal-safe calls
// are allowed (the host runs more than one thread).
std::vector<std::string> child_environment(int child_fd) {
  std::vector<std::string> env;
  const std::string prefix = std::string(wire::kLinkFdVariable) + "=";
  // A link variable the host itself inherited is dropped, so the child finds only its own.
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, prefix.c_str(), prefix.size()) != 0) env.emplace_back(*e);
  env.push_back(prefix + std::to_string(child_fd));
  return env;
}

[[noreturn]] void exec_child(const char* path, char* const argv[], char* const envp[], int fd,
                             int null_fd, bool stdout_to_stderr, pid_t parent) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // If the host died before prctl took effect, no death signal would come; a changed parent id
  // shows that.
  if (getppid() != parent) _exit(127);
  // The signal mask and ignored signals survive execve, so they are set here for the new program.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  signal(SIGINT, SIG_IGN);
  signal(SIGPIPE, SIG_DFL);
  dup2(null_fd, 0);
  if (stdout_to_stderr) dup2(2, 1);
  // Clears close-on-exec on the child's copy only; the host's descriptors keep it.
  fcntl(fd, F_SETFD, 0);
  execve(path, argv, envp);
  _exit(127);
}

std::string describe(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

}  // namespace

ChildProcess::~ChildProcess() {
  if (running() || fd_ >= 0) finish(0);
}

bool ChildProcess::start(const std::string& path, bool stdout_to_stderr, std::string& error) {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
    error = std::string("socketpair: ") + std::strerror(errno);
    return false;
  }
  const int null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  std::vector<std::string> env = child_environment(fds[1]);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string arg0 = path;
  char* argv[] = {arg0.data(), nullptr};
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0)
    exec_child(path.c_str(), argv, envp.data(), fds[1], null_fd, stdout_to_stderr, parent);
  // Saved before close can overwrite it.
  const int fork_errno = errno;
  // While the host held this end too, it would see no end of file when the child exits.
  close(fds[1]);
  if (null_fd >= 0) close(null_fd);
  if (pid < 0) {
    close(fds[0]);
    error = std::string("fork: ") + std::strerror(fork_errno);
    return false;
  }
  fd_ = fds[0];
  pid_ = pid;
  return true;
}

std::string ChildProcess::finish(int grace_ms) {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (pid_ <= 0) return "ended";
  int status = 0;
  const timespec tick{0, 5 * 1000 * 1000};
  for (int waited = 0;; waited += 5) {
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_ || (r < 0 && errno != EINTR)) break;
    // The child is polled once before this test, so even a grace of 0 keeps the status of one that
    // has already exited.
    if (waited >= grace_ms) {
      kill(pid_, SIGKILL);
      while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    nanosleep(&tick, nullptr);
  }
  // Forgets the reaped id, so a later call cannot signal an unrelated process that was given the
  // same number.
  pid_ = -1;
  return describe(status);
}

}  // namespace lisp
