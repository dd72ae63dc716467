// The machine's construction from its drive table, and the process's installed machine.
#include <fcntl.h>
#include <sys/stat.h>

#include <cassert>
#include <cerrno>
#include <cstring>

#include "dos/machine_impl.h"

namespace dos {

namespace {

// Borrowed, not owned. The destructor clears it when the installed machine is the one destroyed,
// so it is not left pointing at that machine.
Machine* g_machine = nullptr;

// Checks the table and opens every mounted folder. False with `error` set for a bad one.
bool mount_drives(const Config& config, Machine::Impl& impl, std::string& error) {
  if (config.mounts.empty()) {
    error = "no drive is mounted";
    return false;
  }
  for (const Mount& m : config.mounts) {
    if (m.letter < 'A' || m.letter > 'Z') {
      error = std::string("bad drive letter '") + m.letter + "'";
      return false;
    }
    // The range check above keeps the index within 0 to 25: 'A' gives 0, 'C' gives 2.
    DriveState& d = impl.drives[m.letter - 'A'];
    if (d.mounted) {
      error = std::string("drive ") + m.letter + ": is mounted twice";
      return false;
    }
    d.mounted = true;
    d.folder = m.folder;
    // The drive still counts as mounted, but its root stays invalid, so has_media() is false for
    // it.
    if (m.folder.empty()) continue;  // a drive without media
    const int fd = ::open(m.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      error = std::string("drive ") + m.letter + ": folder " + m.folder +
              (errno == ENOTDIR ? " is not a folder" : ": " + std::string(std::strerror(errno)));
      return false;
    }
    d.root.reset(fd);
  }
  return true;
}

// Relies on the mounted flags that mount_drives sets. A drive without media qualifies, since only
// the flag is tested.
bool choose_current(const Config& config, Machine::Impl& impl, std::string& error) {
  if (config.current != 0) {
    const char c = config.current;
    if (c < 'A' || c > 'Z' || !impl.drives[c - 'A'].mounted) {
      error = std::string("current drive ") + c + ": is not mounted";
      return false;
    }
    impl.current = c - 'A';
    return true;
  }
  if (impl.drives['C' - 'A'].mounted) {
    impl.current = 'C' - 'A';
    return true;
  }
  // Goes by letter, not by table order: with F: listed before D: and no C:, the current drive
  // becomes D:.
  for (int i = 0; i < 26; ++i) {
    if (impl.drives[i].mounted) {
      impl.current = i;
      return true;
    }
  }
  error = "no drive is mounted";
  return false;
}

}  // namespace

Machine::Machine(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Machine::~Machine() {
  if (g_machine == this) g_machine = nullptr;
}

std::unique_ptr<Machine> Machine::create(const Config& config, std::string& error) {
  auto impl = std::make_unique<Impl>();
  impl->config = config;
  if (!mount_drives(config, *impl, error) || !choose_current(config, *impl, error)) return nullptr;
  // Stores the letter actually chosen, so a configured 0 becomes 'C' when index 2 was picked.
  impl->config.current = static_cast<char>('A' + impl->current);
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<Machine>(new Machine(std::move(impl)));
}

Machine& machine() {
  assert(g_machine && "no DOS machine installed");
  return *g_machine;
}

void install_machine(Machine* m) {
  g_machine = m;
}

// Success leaves last_error alone, so the code of an earlier failure survives later calls that
// succeed.
int Machine::Impl::flag(int status) {
  if (status == 0) return 0;
  last_error = status;
  return -1;
}

// Numbers are 1-based, so 3 gives drives[2], which is C:. For 0 the current drive is returned
// without a test of its mounted flag. A drive returned here may still have no media.
DriveState* Machine::Impl::drive_of_number(int number) {
  if (number == 0) return &drives[current];
  if (number < 1 || number > 26 || !drives[number - 1].mounted) return nullptr;
  return &drives[number - 1];
}

int Machine::last_error() const {
  return impl_->last_error;
}

Machine::MemoryUse Machine::memory_use() const {
  MemoryUse use;
  use.cached_folders = impl_->names.folder_count();
  use.cached_names = impl_->names.entry_count();
  use.cache_bytes = impl_->names.memory_bytes();
  use.open_searches = impl_->searches.open_searches();
  use.search_entries = impl_->searches.entry_count();
  use.search_bytes = impl_->searches.memory_bytes();
  return use;
}

}  // namespace dos
