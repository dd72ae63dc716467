// Internal to the DOS machine: the names and aliases of the folders seen lately. A folder's entry
// is valid while the folder's mtime and ctime (nanoseconds) are those it was read at, so a file
// created, renamed or removed on the host is seen at the next call. It holds names only: sizes,
// times and attributes are always read fresh.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dos/wildcard.h"

namespace dos {

/// One visible entry of a folder: its host name, its DOS name and that name's 11-character form.
struct CachedName {
  std::string host;
  std::string dos;
  FcbName fcb{};
};

/// The names of one folder, in ascending order of DOS name.
struct FolderNames {
  dev_t dev = 0;
  ino_t ino = 0;
  timespec mtime{};
  timespec ctime{};
  // Read so soon after the folder last changed that a further change could still carry the same
  // times (a filesystem's clock ticks coarsely): such a copy is read again at the next use.
  bool racy = false;
  std::vector<CachedName> entries;
  /// The entry named `dos_name`, or null.
  const CachedName* find(std::string_view dos_name) const;
};

class NameCache {
 public:
  /// Bounds: folders kept and entries kept over all folders (least recently used go first).
  explicit NameCache(size_t max_folders = 8192, size_t max_entries = 400000);

  /// The names of the folder open as `dir_fd` whose fstat is `st`, read anew when the cached copy
  /// is stale. Null when the folder cannot be read (errno set). Valid until the next call.
  const FolderNames* get(int dir_fd, const struct stat& st);

  size_t folder_count() const { return lru_.size(); }
  size_t entry_count() const { return entries_; }
  /// Approximate bytes held.
  size_t memory_bytes() const;

 private:
  struct Key {
    dev_t dev;
    ino_t ino;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const { return std::hash<uint64_t>()(k.ino * 31 + k.dev); }
  };
  void evict();

  size_t max_folders_;
  size_t max_entries_;
  size_t entries_ = 0;
  std::list<FolderNames> lru_;  // most recently used first
  std::unordered_map<Key, std::list<FolderNames>::iterator, KeyHash> index_;
};

/// Reads the entries of folder `dir_fd` (which may be O_PATH) that can be regular files or folders
/// (by their type as the folder gives it; links and entries of unknown type are kept, their type is
/// checked when used) and gives each its DOS name. False on a read error (errno set).
bool read_folder_names(int dir_fd, std::vector<CachedName>& out);

}  // namespace dos
