// The DOS machine: an emulated DOS over host folders. It is the one place that touches the host
// filesystem, the clock and the environment. Every service reports success in one of three ways,
// as DOS's run-time library does: a status (0, else a DOS error code), a flag (0, else -1), or a
// pointer that is null on failure.
//
// Paths given to the services are DOS paths: drive letter and colon optional, / or \ between
// components, 8.3 names, case-insensitive. They are made canonical in DOS terms first and then
// resolved beneath the mount of their drive; nothing outside a mount is ever reached.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/records.h"

namespace dos {

/// One drive of the table.
struct Mount {
  char letter = 'C';     // 'A'..'Z'
  std::string folder;    // host folder; empty for a drive without media
};

/// How the machine is set up. karlisp hands it over in the environment (see from_environment).
struct Config {
  std::vector<Mount> mounts;
  char current = 0;            // current drive letter; 0: C if mounted, else the first mounted
  uint8_t version_major = 6;
  uint8_t version_minor = 22;
  std::string speaker = "auto"; // "auto", "off" or the path of a WAV file to record into
};

/// Reads KARVEN_DRIVE_<L>, KARVEN_CURRENT_DRIVE, KARVEN_DOS_VERSION, KARVEN_SPEAKER from the
/// process environment. With no drive variable at all: C: on the current folder. Returns nullopt
/// with `error` set for a bad table (a folder that does not exist or is no folder, a bad letter,
/// a current drive that is not mounted, a bad version).
std::optional<Config> config_from_environment(std::string& error);

/// An open text stream of the machine (DOS text mode).
class TextFile;
class FileLock;

class Machine {
 public:
  /// Builds a machine over `config`. Null with `error` set for a bad table.
  static std::unique_ptr<Machine> create(const Config& config, std::string& error);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // --- Searches -------------------------------------------------------------------------------
  /// Find-first: the first entry matching `pattern` (a path whose last component may hold ? and *)
  /// and `attrib` (hidden, system, directory entries only if all their such bits are in the
  /// mask; exactly 0x08 finds nothing). Status: 0; 18 no match (as DOS 3 and later report it,
  /// also for a name without wildcards); 3 a folder of the path that does not exist, a bad drive
  /// or a drive without media; 2 a last component that cannot be a DOS name. Entries come "." and
  /// ".." first (in every folder but a root), then in ascending order of DOS name; the record
  /// carries the whole size of a file of 4 GiB or more in true_size.
  int find_first(std::string_view pattern, unsigned attrib, FindRecord& rec);
  /// Find-next on a record that find-first filled. Status: 0, or 18 when no more (the snapshot is
  /// freed then).
  int find_next(FindRecord& rec);
  /// The second form: designates `rec` as the record the next find() calls work on.
  void designate(FindRecord* rec);
  /// The second form: flag 0 starts a search for `pattern` in the designated record, flag 1
  /// advances it (the pattern is not used). True when an entry was found.
  bool find(std::string_view pattern, int next_flag, unsigned attrib);

  // --- Files and directories (flags: 0 or -1) -------------------------------------------------
  int remove_file(std::string_view path);
  /// Moves a file between folders of one drive; renames a folder in place. An existing target or
  /// another drive fails.
  int rename(std::string_view old_path, std::string_view new_path);
  int make_dir(std::string_view path);
  int change_dir(std::string_view path);  // sets the current directory of the drive it names
  int remove_dir(std::string_view path);
  /// The DOS error code of the last failed flag-reporting service (for tests and diagnostics).
  int last_error() const;

  /// What the name cache and the open searches hold (for benchmarks and diagnostics).
  struct MemoryUse {
    size_t cached_folders = 0;
    size_t cached_names = 0;
    size_t cache_bytes = 0;
    size_t open_searches = 0;
    size_t search_entries = 0;
    size_t search_bytes = 0;
  };
  MemoryUse memory_use() const;

  // --- Drives ---------------------------------------------------------------------------------
  /// Number of the current drive, 1 for A.
  int current_drive() const;
  /// 0 if drive `number` (1 for A) is current afterwards, else -1.
  int change_drive(int number);
  /// "C:\DIR\SUB" (a root ends in a backslash) of the current drive into `buf`; null when it
  /// does not fit in `size` bytes.
  char* current_dir(char* buf, int size);
  /// The same for drive `number` (0 the current drive, 1 A); null for a bad drive.
  char* current_dir_of(int number, char* buf, int size);
  /// Free space of drive `number` (0 current): 0, or non-zero for a bad drive or no media.
  int disk_free(int number, DiskFree& out);

  // --- Attributes and times -------------------------------------------------------------------
  /// Sets the attributes of a file or folder (read-only, hidden, system, archive). Status.
  int set_attributes(std::string_view path, unsigned attrib);
  /// Reads them. Status.
  int get_attributes(std::string_view path, unsigned& attrib);
  /// Sets the last-write time of `path`; with no value, now (the virtual clock). Flag.
  int set_file_time(std::string_view path, std::optional<std::pair<uint16_t, uint16_t>> date_time);

  // --- Handles (status) -----------------------------------------------------------------------
  /// mode: 0 read, 1 write, 2 read/write (O_RDONLY/O_WRONLY/O_RDWR); never truncates.
  int open(std::string_view path, int mode, int& handle);
  /// Creates or truncates a file with `attrib`, opened read/write.
  int create(std::string_view path, unsigned attrib, int& handle);
  int read(int handle, void* buf, unsigned count, unsigned& done);
  int write(int handle, const void* buf, unsigned count, unsigned& done);
  /// Closes; a file written through the handle gets the virtual clock's date and time, unless
  /// they were set through the handle.
  int close(int handle);
  int get_file_time(int handle, uint16_t& date, uint16_t& time);
  int set_file_time(int handle, uint16_t date, uint16_t time);

  // --- Text streams ---------------------------------------------------------------------------
  /// "r" or "w" (also "wx": create exclusively, failing if the file exists). Null on failure.
  TextFile* fopen(std::string_view path, const char* mode);
  /// Next character (0..255), or -1 at the end of the text (end of file or Ctrl-Z).
  int fgetc(TextFile* f);
  /// Formatted write; "\n" is written as CR LF. Returns the count of characters, or -1.
  int fprintf(TextFile* f, const char* format, ...) __attribute__((format(printf, 3, 4)));
  /// Writes `text` as it stands (line ends converted). Returns false on an error.
  bool fputs(TextFile* f, std::string_view text);
  /// Closes; 0, or -1 if a write or the close failed.
  int fclose(TextFile* f);

  // --- Safe rewriting (used by the INI update) -------------------------------------------------
  /// Flushes what was written to `f` through to the disk (fflush + fsync). False on failure.
  bool flush_to_disk(TextFile* f);
  /// Replaces the existing file `target` by the file `source` in one step (POSIX rename over the
  /// target's host name, so a long or mixed-case host name stays). Before the rename the source
  /// takes the target's permissions and DOS attributes. Status: 0; 2/3 a name not found; 5 the
  /// target is read-only or a folder; 17 not the same drive or host filesystem (EXDEV): the target
  /// is then untouched.
  int replace_file(std::string_view source, std::string_view target);
  /// Waits for an exclusive advisory lock (flock) on the existing file `path` and, once it holds
  /// it, checks that the path still names the inode it locked; if the file was replaced meanwhile
  /// it locks the new one (a bounded number of tries). Status: 0, 2 no such file, 3 bad path,
  /// 5 no more tries. The lock is held until `lock` is reset or destroyed.
  int lock_file(std::string_view path, FileLock& lock);

  // --- Clock, environment, version, ports, temporary names, heap -------------------------------
  void get_date(Date& out);
  void get_time(Time& out);
  int set_date(const Date& in);  // flag; -1 for out-of-range values
  int set_time(const Time& in);  // flag
  /// Packed last-write date and time of the virtual clock now.
  std::pair<uint16_t, uint16_t> packed_now();
  /// The value of environment variable `name`, or null.
  const char* getenv(std::string_view name);
  uint8_t version_major() const;
  uint8_t version_minor() const;
  /// Milliseconds since the machine started.
  int32_t clock_ms();
  /// Sleeps until the millisecond clock reaches `until_ms` (monotonic, no spinning).
  void wait_until_ms(int32_t until_ms);
  uint8_t port_read(uint16_t port);
  void port_write(uint16_t port, uint8_t value);
  /// "\<n>" naming no file on the current drive's root, n from the counter (first 2, wrapping
  /// from 65535 to 1); null when none is left.
  char* temp_name(char* buf);

  struct Impl;

 private:
  explicit Machine(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

/// An advisory lock taken by Machine::lock_file; released on destruction or reset().
class FileLock {
 public:
  FileLock() = default;
  ~FileLock() { reset(); }
  FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return fd_ >= 0; }
  void reset();
  /// Takes ownership of a descriptor that holds the lock (for the machine's use).
  void adopt(int fd);

 private:
  int fd_ = -1;
};

/// The process's machine, for handlers (their signature carries no context). Set by karven's main
/// and by test fixtures; asserts that one is installed.
Machine& machine();
/// Installs `m` as the process's machine (null uninstalls). The caller keeps ownership.
void install_machine(Machine* m);

/// Heap blocks for result strings: a block of `size` bytes, or null. Released with std::free
/// (result chains release their strings so).
void* heap_alloc(size_t size);
void heap_free(void* block);
/// Makes the `nth` (1-based) heap_alloc from now on fail; 0 turns the fault off. For tests only.
void fail_heap_block(int nth);

}  // namespace dos
