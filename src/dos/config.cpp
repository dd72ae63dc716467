// The drive table and settings karlisp hands the application in its environment.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dos/machine.h"

// Builds the machine's Config from the process environment. The whole environment is scanned for
// drive entries, each checked before it becomes a mount, and the current folder stands in as C: if
// there are none. The current drive is read after that, because it must name a mount already in
// the list; version and speaker follow. The first bad setting ends the work with nullopt and a
// message in `error`, which the program prints before it exits.
extern char** environ;

namespace dos {

namespace {

constexpr std::string_view kDrivePrefix = "KARVEN_DRIVE_";

// "6.22" splits at its first dot into 6 and 22, while "6", "6." and ".22" fail. The minor part is
// a plain number, so "6.2" gives 2, not 20. `config` is written only once both parts have passed.
bool parse_version(std::string_view text, Config& config) {
  const size_t dot = text.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == text.size()) return false;
  auto number = [](std::string_view digits, int& out) {
    // Two digits at most keep the value within 99, so the casts to uint8_t below lose nothing.
    if (digits.empty() || digits.size() > 2) return false;
    out = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      out = out * 10 + (c - '0');
    }
    return true;
  };
  int major = 0, minor = 0;
  if (!number(text.substr(0, dot), major) || !number(text.substr(dot + 1), minor)) return false;
  if (major == 0) return false;
  config.version_major = static_cast<uint8_t>(major);
  config.version_minor = static_cast<uint8_t>(minor);
  return true;
}

// One KARVEN_DRIVE_<L>=<folder> entry of the environment.
bool add_drive(std::string_view entry, Config& config, std::string& error) {
  // The caller has made sure there is an '='. Splitting at the first one lets the folder's own
  // name contain others.
  const size_t eq = entry.find('=');
  const std::string_view name = entry.substr(0, eq);
  const std::string_view folder = entry.substr(eq + 1);
  const std::string_view letter = name.substr(kDrivePrefix.size());
  if (letter.size() != 1 || letter[0] < 'A' || letter[0] > 'Z') {
    error = "bad drive variable " + std::string(name) + " (a letter A to Z must follow " +
            std::string(kDrivePrefix) + ")";
    return false;
  }
  for (const Mount& m : config.mounts) {
    if (m.letter == letter[0]) {
      error = "drive " + std::string(letter) + ": is given twice";
      return false;
    }
  }
  // An empty folder skips the checks but is still recorded as a mount, which also keeps the C:
  // fallback from applying.
  if (!folder.empty()) {
    struct stat st {};
    const std::string path(folder);
    if (stat(path.c_str(), &st) != 0) {
      error = "drive " + std::string(letter) + ": folder " + path + " does not exist";
      return false;
    }
    if (!S_ISDIR(st.st_mode)) {
      error = "drive " + std::string(letter) + ": " + path + " is not a folder";
      return false;
    }
  }
  config.mounts.push_back({letter[0], std::string(folder)});
  return true;
}

}  // namespace

std::optional<Config> config_from_environment(std::string& error) {
  Config config;
  for (char** e = environ; e && *e; ++e) {
    const std::string_view entry(*e);
    if (entry.substr(0, kDrivePrefix.size()) != kDrivePrefix) continue;
    if (entry.find('=') == std::string_view::npos) continue;
    if (!add_drive(entry, config, error)) return std::nullopt;
  }
  if (config.mounts.empty()) {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) {
      error = std::string("the current folder cannot be read: ") + std::strerror(errno);
      return std::nullopt;
    }
    config.mounts.push_back({'C', cwd});
  }
  if (const char* cur = std::getenv("KARVEN_CURRENT_DRIVE"); cur && *cur) {
    const std::string_view c(cur);
    // Mount letters are upper case, so 'd' (100) becomes 'D' (68) before the comparison.
    const char letter = static_cast<char>(c[0] >= 'a' && c[0] <= 'z' ? c[0] - 32 : c[0]);
    bool mounted = false;
    for (const Mount& m : config.mounts) mounted = mounted || m.letter == letter;
    // Both "D" and "D:" are accepted; anything longer, such as "D:\", is refused even if D is
    // mounted.
    if (!(c.size() == 1 || (c.size() == 2 && c[1] == ':')) || !mounted) {
      error = "KARVEN_CURRENT_DRIVE=" + std::string(c) + " names no mounted drive";
      return std::nullopt;
    }
    config.current = letter;
  }
  if (const char* ver = std::getenv("KARVEN_DOS_VERSION"); ver && *ver) {
    if (!parse_version(ver, config)) {
      error = "KARVEN_DOS_VERSION=" + std::string(ver) + " is not a version such as 6.22";
      return std::nullopt;
    }
  }
  if (const char* speaker = std::getenv("KARVEN_SPEAKER"); speaker && *speaker)
    config.speaker = speaker;
  return config;
}

}  // namespace dos
