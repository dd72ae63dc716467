// Running karlisp as a process.
#include "karlisp_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace lisp_test {

std::string bin_dir() {
  const char* dir = std::getenv("KARVEN_BIN_DIR");
  // Without the variable the folder is relative, so the tests must then start from the folder that
  // holds bin.
  return dir ? dir : "bin";
}

TempDir::TempDir() {
  std::string pattern = std::filesystem::temp_directory_path().string() + "/karlisp-test-XXXXXX";
  // mkdtemp writes the final name over the X's in place, hence the mutable buffer. On failure
  // path_ stays empty, which the destructor takes as nothing to remove.
  if (mkdtemp(pattern.data())) path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& name, const std::string& text) const {
  const std::string file = path_ + "/" + name;
  // The stream is a temporary, so the file is flushed and closed before the path is returned.
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

namespace {

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::vector<std::string> environment_with(const std::vector<std::string>& changes) {
  std::vector<std::string> env;
  // For an entry without '=' find gives npos and substr keeps the whole text, so a bare "NAME"
  // matches "NAME=value" in the environment.
  auto name_of = [](const std::string& e) { return e.substr(0, e.find('=')); };
  for (char** e = environ; *e; ++e) {
    bool replaced = false;
    for (const std::string& c : changes) replaced = replaced || name_of(c) == name_of(*e);
    if (!replaced) env.emplace_back(*e);
  }
  for (const std::string& c : changes)
    if (c.find('=') != std::string::npos) env.push_back(c);
  return env;
}

}  // namespace

// The streams are files rather than pipes: the child cannot block on a full pipe, and its output
// can be read repeatedly while it runs. The argument and environment arrays are built before the
// fork, which leaves the child only system calls to make.
Karlisp::Karlisp(const std::vector<std::string>& args, const std::string& input,
                 const std::vector<std::string>& env) {
  const std::string in = dir_.write("stdin", input);
  const std::string out = dir_.path() + "/stdout", err = dir_.path() + "/stderr";
  std::vector<std::string> argv_s{bin_dir() + "/karlisp"};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers refer to the strings inside argv_s, so that vector must not change or go away
  // before the exec.
  for (std::string& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_s = environment_with(env);
  std::vector<char*> envp;
  for (std::string& e : env_s) envp.push_back(e.data());
  envp.push_back(nullptr);
  const int in_fd = open(in.c_str(), O_RDONLY | O_CLOEXEC);
  const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  pid_ = fork();
  if (pid_ == 0) {
    // A group of its own lets a test signal karlisp and its children through the negative pid
    // without hitting the test runner.
    setpgid(0, 0);
    // dup2 copies do not inherit O_CLOEXEC, so descriptors 0 to 2 survive the exec while the
    // originals close.
    dup2(in_fd, 0);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    execve(argv[0], argv.data(), envp.data());
    // Reached only if execve failed. _exit skips the exit handlers and stdio buffers copied from
    // the test process.
    _exit(127);
  }
  close(in_fd);
  close(out_fd);
  close(err_fd);
}

Karlisp::~Karlisp() {
  // With a timeout of 0 a child that is still running is killed after one look, so no process
  // outlives the object.
  if (pid_ > 0) finish(0);
}

std::string Karlisp::output() const {
  return slurp(dir_.path() + "/stdout");
}

bool Karlisp::wait_for_output(const std::string& text, int timeout_ms) {
  for (int waited = 0; waited <= timeout_ms; waited += 10) {
    if (output().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A second call skips the wait, because pid_ is already -1, and returns the saved status with the
// files read again.
Finished Karlisp::finish(int timeout_ms) {
  Finished f;
  if (pid_ > 0) {
    int status = 0;
    for (int waited = 0;; waited += 10) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) break;
      if (waited >= timeout_ms) {
        kill(pid_, SIGKILL);
        // SIGKILL cannot be ignored, so this blocking wait ends; the status then becomes 128 + 9 =
        // 137.
        waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Once reaped, the pid may be given to another process, so it must not be signalled again.
    pid_ = -1;
  }
  f.status = status_;
  f.out = output();
  f.err = slurp(dir_.path() + "/stderr");
  return f;
}

Finished run_karlisp(const std::vector<std::string>& args, const std::string& input,
                     const std::vector<std::string>& env) {
  Karlisp k(args, input, env);
  return k.finish();
}

bool process_alive(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string content;
  if (!std::getline(stat, content)) return false;
  // The command name stands in parentheses and may itself contain ')' or spaces, so the last ')'
  // is sought. The state letter follows after one space.
  const size_t paren = content.rfind(')');
  return paren != std::string::npos && paren + 2 < content.size() && content[paren + 2] != 'Z';
}

}  // namespace lisp_test
