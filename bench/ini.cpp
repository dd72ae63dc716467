// Times the INI functions on large files:
//  - a lookup of a key in the last section of a 10,000-line file, beside a plain line-by-line
//    scan in C++ and Python's configparser (python3 run as a subprocess, timed inside);
//  - the update of a 100 MB INI file in a forked child, with the child's peak memory.
//
//   bench_ini [LINES] [UPDATE_MB]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dos/machine.h"
#include "ini/ini_lookup.h"
#include "ini/ini_update.h"
#include "support/temp_dir.h"

namespace {

constexpr int kLinesPerSection = 10;

/// An INI file of `lines` lines: sections of ten lines, the header and nine entries.
void write_ini(const std::string& path, int lines) {
  std::ofstream out(path, std::ios::binary);
  for (int i = 0, section = 0; i < lines; ++section) {
    out << "[Section" << section << "]\r\n";
    ++i;
    for (int k = 1; k < kLinesPerSection && i < lines; ++k, ++i)
      out << "key" << k << "=value " << section << " " << k << " of the file\r\n";
  }
}

/// The median of `runs` timings of `work`, in seconds.
double median_seconds(int runs, const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

std::string lower(std::string s) {
  for (char& c : s) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return s;
}

/// A plain scan: read lines, find the header, then the line of the key.
std::string plain_scan(const std::string& path, const std::string& section,
                       const std::string& key) {
  std::ifstream in(path, std::ios::binary);
  const std::string header = lower("[" + section + "]");
  const std::string wanted = lower(key);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!inside) {
      inside = lower(line) == header;
    } else if (!line.empty() && line[0] == '[') {
      break;
    } else if (lower(line.substr(0, wanted.size())) == wanted) {
      return line.substr(line.rfind('=') + 1);
    }
  }
  return {};
}

/// Seconds per configparser lookup, timed inside python3; negative when python3 fails.
double configparser_seconds(const std::string& path, const std::string& section,
                            const std::string& key, int runs) {
  const std::string script =
      "import configparser, sys, time\n"
      "times = []\n"
      "for _ in range(" + std::to_string(runs) + "):\n"
      "    t = time.perf_counter()\n"
      "    c = configparser.ConfigParser(interpolation=None)\n"
      "    c.read(sys.argv[1])\n"
      "    v = c.get(sys.argv[2], sys.argv[3])\n"
      "    times.append(time.perf_counter() - t)\n"
      "times.sort()\n"
      "print(times[len(times) // 2], v)\n";
  testing_support::ScopedTempDir dir;
  const std::string script_path = dir.write("lookup.py", script);
  const std::string command =
      "python3 " + script_path + " " + path + " " + section + " " + key;
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return -1;
  double seconds = -1;
  if (std::fscanf(p, "%lf", &seconds) != 1) seconds = -1;
  return ::pclose(p) == 0 ? seconds : -1;
}

std::unique_ptr<dos::Machine> machine_over(const std::string& folder) {
  dos::Config config;
  config.mounts = {{'C', folder}};
  config.speaker = "off";
  std::string error;
  std::unique_ptr<dos::Machine> m = dos::Machine::create(config, error);
  if (!m) {
    std::fprintf(stderr, "bench_ini: %s\n", error.c_str());
    std::exit(1);
  }
  return m;
}

int bench_lookup(int lines) {
  testing_support::ScopedTempDir dir;
  const std::string path = dir / "BIG.INI";
  write_ini(path, lines);
  const std::string section = "Section" + std::to_string((lines - 1) / kLinesPerSection);
  const std::string key = "key" + std::to_string(std::min(kLinesPerSection - 1, 5));
  std::unique_ptr<dos::Machine> m = machine_over(dir.path());
  dos::install_machine(m.get());
  char value[260];
  const size_t n = ini::lookup_ini_entry(section, key, "", value, sizeof value, "C:\\BIG.INI");
  const std::string expected = plain_scan(path, section, key);
  if (n == 0 || expected != value) {
    std::fprintf(stderr, "bench_ini: lookup gave \"%s\", the scan \"%s\"\n", value,
                 expected.c_str());
    return 1;
  }
  // The two are timed in turns, so a busy moment of the machine falls on both alike.
  const int runs = 201;
  std::vector<double> ours_times, scan_times;
  for (int i = 0; i < runs; ++i) {
    ours_times.push_back(median_seconds(1, [&] {
      ini::lookup_ini_entry(section, key, "", value, sizeof value, "C:\\BIG.INI");
    }));
    scan_times.push_back(median_seconds(1, [&] { plain_scan(path, section, key); }));
  }
  std::sort(ours_times.begin(), ours_times.end());
  std::sort(scan_times.begin(), scan_times.end());
  const double ours = ours_times[runs / 2];
  const double scan = scan_times[runs / 2];
  const double python = configparser_seconds(path, section, key, 21);
  dos::install_machine(nullptr);
  std::printf("lines: %d, key %s in [%s]\n", lines, key.c_str(), section.c_str());
  std::printf("lookup_ini_entry: %.6f s   plain C++ scan: %.6f s   configparser: %.6f s\n", ours,
              scan, python);
  std::printf("ini_lookup_vs_scan ratio: %.2f (target <= 1.5)\n", ours / scan);
  if (python > 0) {
    std::printf("ini_lookup_vs_configparser ratio: %.2f\n", ours / python);
  } else {
    std::printf("ini_lookup_vs_configparser ratio: n/a (python3 failed)\n");
  }
  return 0;
}

/// Writes an INI file of about `mb` megabytes in pieces (this process stays small, so the
/// child forked from it starts small too).
void write_big_ini(const std::string& path, int mb) {
  std::ofstream out(path, std::ios::binary);
  const std::string line = "entry=" + std::string(90, 'x') + "\r\n";
  const long lines = static_cast<long>(mb) * 1024 * 1024 / static_cast<long>(line.size());
  for (long i = 0; i < lines; ++i) {
    if (i % 100000 == 0) out << "[Part" << i / 100000 << "]\r\n";
    out << line;
  }
}

int bench_update(int mb) {
  testing_support::ScopedTempDir dir;
  write_big_ini(dir / "HUGE.INI", mb);
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return 1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_fds[0]);
    std::unique_ptr<dos::Machine> m = machine_over(dir.path());
    dos::install_machine(m.get());
    const auto start = std::chrono::steady_clock::now();
    // A new key in the last section: every line is read and copied.
    const int ok = ini::update_ini_entry("Part0", "added", "1", "C:\\HUGE.INI");
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    char report[128];
    const int len = std::snprintf(report, sizeof report, "%d %.3f %ld\n", ok, seconds,
                                  usage.ru_maxrss);
    (void)!::write(pipe_fds[1], report, static_cast<size_t>(len));
    ::_exit(ok == 1 ? 0 : 1);
  }
  ::close(pipe_fds[1]);
  char report[128] = {};
  (void)!::read(pipe_fds[0], report, sizeof report - 1);
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  int ok = 0;
  double seconds = 0;
  long maxrss_kb = 0;
  if (std::sscanf(report, "%d %lf %ld", &ok, &seconds, &maxrss_kb) != 3 || ok != 1) {
    std::fprintf(stderr, "bench_ini: the update failed\n");
    return 1;
  }
  std::printf("update of a %d MB INI file: %.3f s\n", mb, seconds);
  std::printf("ini_update_%dmb peak_rss_mb: %ld (target < 10)\n", mb, (maxrss_kb + 1023) / 1024);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int lines = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int mb = argc > 2 ? std::atoi(argv[2]) : 100;
  if (const int status = bench_lookup(lines)) return status;
  return bench_update(mb);
}
