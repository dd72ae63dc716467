// Updates by several processes: killed at random moments, and running at the same time.
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "ini/ini_functions.h"
#include "ini/ini_update.h"
#include "ini_calls.h"
#include "child_process.h"
#include "support/dos_fixture.h"

namespace {

using ini_tests::call;
using ini_tests::strs;

// Runs real child processes against one INI file through ini::update_ini_entry and judges the
// result from the host folder. In one test a child rewrites a file of about 1 MB until SIGKILL
// stops it after a random delay, and the next child goes on from the value then found. In the
// other, four children add their own keys to one shared file at the same moment. Children report
// only by exit status and by the file, and the parent does the checking.
class UpdateProcessesTest : public testing_support::DosFixture {};

/// About 1 MB of lines after the entry K, the same for every value of K.
std::string filler() {
  std::string text;
  // Whole lines are added until the text reaches 1,048,576 bytes; "line0=" with 40 f's and CRLF
  // makes 48. No line begins with K, so a prefix search for the key K cannot hit the filler.
  for (int i = 0; text.size() < (1 << 20); ++i)
    text += "line" + std::to_string(i) + "=" + std::string(40, 'f') + "\r\n";
  return text;
}

std::string big_ini(long k, const std::string& rest) {
  return "[S]\r\nK=" + std::to_string(k) + "\r\n" + rest;
}

/// The value of K in `text` when `text` is exactly a whole file of big_ini, else -1.
long whole_value(const std::string& text, const std::string& rest) {
  const size_t start = 7;  // after "[S]\r\nK="
  size_t end = start;
  while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
  // Text of 7 bytes or fewer also ends with end == start and leaves here, before substr or
  // std::stol could throw.
  if (end == start || text.compare(0, start, "[S]\r\nK=") != 0) return -1;
  const long k = std::stol(text.substr(start, end - start));
  // Building the file again and comparing it whole catches a cut tail or a changed byte anywhere,
  // which reading K alone would miss.
  return text == big_ini(k, rest) ? k : -1;
}

void remove_temporary_files(const std::string& root) {
  for (const auto& e : std::filesystem::directory_iterator(root)) {
    const std::string name = e.path().filename().string();
    // A killed update can leave its temporary file, whose name is all digits; BIG.INI holds
    // letters and stays.
    if (name.find_first_not_of("0123456789") == std::string::npos) std::filesystem::remove(e);
  }
}

void sleep_us(long us) {
  // tv_nsec must stay below one second: 2,500,000 us becomes 2 s and 500,000,000 ns.
  timespec ts{us / 1000000, (us % 1000000) * 1000};
  ::nanosleep(&ts, nullptr);
}

TEST_F(UpdateProcessesTest, KilledAtRandomMomentsTheFileIsAlwaysOldOrNew) {
  const std::string rest = filler();
  c_drive.write("BIG.INI", big_ini(0, rest));
  // The kills fall anywhere within about three updates, however fast this machine and build.
  d_drive.write("BIG.INI", big_ini(0, rest));
  const auto start = std::chrono::steady_clock::now();
  for (int i = 1; i <= 3; ++i) ASSERT_EQ(ini::update_ini_entry("S", "K", "1", "D:\\BIG.INI"), 1);
  const long update_us = static_cast<long>(
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() /
      3);
  std::mt19937 random(20261222);
  std::uniform_int_distribution<long> delay_us(0, 3 * update_us);
  long done = 0;
  int kills = 0;
  // The limit of 1000 rounds ends the test even if the children hardly get on.
  for (int round = 0; round < 1000 && done < 200; ++round) {
    const long first = done + 1;
    const pid_t pid = ini_tests::start_child(c_drive.path(), d_drive.path(), [first] {
      for (long k = first; k <= 200; ++k) {
        if (ini::update_ini_entry("S", "K", std::to_string(k), "C:\\BIG.INI") != 1) return 1;
      }
      return 0;
    });
    sleep_us(delay_us(random));
    if (::kill(pid, SIGKILL) == 0) ++kills;
    const int status = ini_tests::wait_child(pid);
    ASSERT_TRUE(status == 0 || status == 128 + SIGKILL) << "child status " << status;
    const std::string text = c_drive.read("BIG.INI");
    const long k = whole_value(text, rest);
    // k equals done when the kill came before the first replacement; a smaller k would mean a
    // finished update was lost, and -1 fails since done starts at 0.
    ASSERT_GE(k, done) << "round " << round << ": the file is missing or torn (" << text.size()
                       << " bytes)";
    done = k;
    remove_temporary_files(c_drive.path());
  }
  EXPECT_EQ(done, 200);
  EXPECT_GT(kills, 10) << "the children should have been killed mid-way many times";
}

TEST_F(UpdateProcessesTest, FourProcessesLoseNoUpdate) {
  constexpr int kProcesses = 4;
  constexpr int kKeys = 250;
  // Nothing is ever written here: read returns only when every copy of the write end is closed, so
  // each child must close its own copy too.
  int gate[2];
  ASSERT_EQ(::pipe(gate), 0);
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    children.push_back(ini_tests::start_child(c_drive.path(), d_drive.path(), [p, &gate] {
      ::close(gate[1]);
      char c;
      (void)::read(gate[0], &c, 1);  // all start together when the gate closes
      for (int k = 0; k < kKeys; ++k) {
        // Adding 1000 keeps all numbers four digits long, from P0K1000 to P3K1249. Keys match by
        // prefix, so a plain K1 could hit the line of K10.
        const std::string key = "P" + std::to_string(p) + "K" + std::to_string(1000 + k);
        if (ini::update_ini_entry("Shared", key, std::to_string(p * 1000 + k), "SHARED.INI") != 1)
          return 1;
      }
      return 0;
    }));
  }
  ::close(gate[0]);
  ::close(gate[1]);
  for (pid_t pid : children) EXPECT_EQ(ini_tests::wait_child(pid), 0);
  const std::string text = c_drive.read("SHARED.INI");
  size_t lines = 0;
  for (char c : text) lines += c == '\n';
  // 1 + 4 * 250 = 1001 lines: a lost entry lowers the count, a doubled entry or header raises it.
  EXPECT_EQ(lines, 1u + kProcesses * kKeys) << "one header and every entry once";
  int missing = 0;
  for (int p = 0; p < kProcesses; ++p) {
    for (int k = 0; k < kKeys; ++k) {
      const std::string key = "P" + std::to_string(p) + "K" + std::to_string(1000 + k);
      if (call(kar_getini, strs({"Shared", key, "SHARED.INI"})) != std::to_string(p * 1000 + k))
        ++missing;
    }
  }
  EXPECT_EQ(missing, 0);
  EXPECT_EQ(ini_tests::entries_of(c_drive.path()), ini_tests::names({"SHARED.INI"}));
}

}  // namespace
