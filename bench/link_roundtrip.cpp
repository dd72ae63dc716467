// The round trip of one function request through the link: the real karven process serving a
// call of kar_win with a one-string argument list, beside a bare socketpair ping-pong of the
// same bytes between two threads. Prints the ratio of the two.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include "link/wire.h"
#include "raw_frames.h"
#include "support/karven_process.h"
#include "support/temp_dir.h"

namespace {

using bench_support::frame_bytes;
using bench_support::read_exact;
using bench_support::write_all;

constexpr int16_t kRqSubr = 102;
constexpr int16_t kKarWin = 28;

const std::string& request_bytes() {
  static const std::string bytes =
      frame_bytes(wire::Kind::Request, wire::subr_payload(kKarWin, {wire::Node::str("C:\\ACAD")}));
  return bytes;
}

// The size of karven's answer to the request, learnt from the real process; the bare ping-pong
// answers with as many bytes.
size_t result_size = 0;

void BM_KarvenRoundTrip(benchmark::State& state) {
  testing_support::ScopedTempDir drive;
  testing_support::KarvenProcess karven({"KARVEN_DRIVE_C=" + drive.path(), "KARVEN_SPEAKER=off"});
  if (!karven.started() || !karven.reply().ok) {
    state.SkipWithError("karven did not start");
    return;
  }
  for (auto _ : state) {
    write_all(karven.link_fd(), request_bytes());
    wire::Frame f;
    std::string error;
    if (wire::read_frame(karven.link_fd(), f, error) != wire::ReadStatus::Ok ||
        f.kind != wire::Kind::Result) {
      state.SkipWithError(("no result: " + error).c_str());
      return;
    }
    result_size = 6 + f.payload.size();
  }
  karven.send(wire::Kind::Close, "");
  karven.wait_exit();
}
BENCHMARK(BM_KarvenRoundTrip)->UseRealTime();

void BM_BareSocketpairPingPong(benchmark::State& state) {
  int fds[2];
  if (result_size == 0 || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
    state.SkipWithError("no socketpair or no result size");
    return;
  }
  const std::string answer(result_size, 'r');
  std::thread peer([&] {
    std::string buf(request_bytes().size(), '\0');
    while (read_exact(fds[1], buf.data(), buf.size()) && write_all(fds[1], answer)) {
    }
  });
  std::string buf(result_size, '\0');
  for (auto _ : state) {
    if (!write_all(fds[0], request_bytes()) || !read_exact(fds[0], buf.data(), buf.size())) {
      state.SkipWithError("ping-pong failed");
      break;
    }
  }
  ::shutdown(fds[0], SHUT_RDWR);
  peer.join();
  ::close(fds[0]);
  ::close(fds[1]);
}
BENCHMARK(BM_BareSocketpairPingPong)->UseRealTime();

// The same ping-pong with the peer in a child process, as karven is: both sides then pay for the
// switch between two address spaces, and the difference to the real link is the link's own code.
void BM_BareSocketpairPingPongProcesses(benchmark::State& state) {
  int fds[2];
  if (result_size == 0 || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
    state.SkipWithError("no socketpair or no result size");
    return;
  }
  const std::string answer(result_size, 'r');
  const pid_t peer = fork();
  if (peer == 0) {
    ::close(fds[0]);
    std::string buf(request_bytes().size(), '\0');
    while (read_exact(fds[1], buf.data(), buf.size()) && write_all(fds[1], answer)) {
    }
    _exit(0);
  }
  ::close(fds[1]);
  std::string buf(result_size, '\0');
  for (auto _ : state) {
    if (peer < 0 || !write_all(fds[0], request_bytes()) ||
        !read_exact(fds[0], buf.data(), buf.size())) {
      state.SkipWithError("ping-pong failed");
      break;
    }
  }
  ::close(fds[0]);
  if (peer > 0) waitpid(peer, nullptr, 0);
}
BENCHMARK(BM_BareSocketpairPingPongProcesses)->UseRealTime();

// Console output as usual, and the real time per iteration of each benchmark kept for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (!run.error_occurred) times[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  double karven = 0, bare_threads = 0, bare_processes = 0;
  for (const auto& [name, t] : reporter.times) {
    if (name.rfind("BM_KarvenRoundTrip", 0) == 0) karven = t;
    if (name.rfind("BM_BareSocketpairPingPong/", 0) == 0) bare_threads = t;
    if (name.rfind("BM_BareSocketpairPingPongProcesses", 0) == 0) bare_processes = t;
  }
  if (karven > 0 && bare_processes > 0 && bare_threads > 0) {
    std::printf("link_roundtrip ratio: %.2f (target <= 1.5; bare ping-pong between two processes)\n",
                karven / bare_processes);
    std::printf("link_roundtrip_vs_threads ratio: %.2f (bare ping-pong between two threads)\n",
                karven / bare_threads);
  } else {
    std::printf("link_roundtrip ratio: unavailable (a benchmark did not run)\n");
  }
  return 0;
}
