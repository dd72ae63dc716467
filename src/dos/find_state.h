// Internal to the DOS machine: the snapshots of open searches. Find-first takes every matching
// entry (name, attributes, time, size) at once; find-next hands them out from the snapshot, so
// files removed or renamed during a walk do no harm. The find record's reserved bytes carry the
// snapshot's number and the position in it. A snapshot is freed when its last entry is handed
// out; searches their callers abandon are reclaimed least recently used first beyond a bound far
// above the deepest walk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

#include "dos/records.h"

namespace dos {

/// One entry of a snapshot, as it goes into a find record.
struct FoundEntry {
  char name[13] = {};
  uint8_t attrib = 0;
  uint16_t wr_time = 0;
  uint16_t wr_date = 0;
  uint64_t size = 0;
};

/// Copies `e` into the visible fields of `rec`.
void fill_record(const FoundEntry& e, FindRecord& rec);

class SearchTable {
 public:
  explicit SearchTable(size_t max_searches = 4096, size_t max_entries = 2000000);

  /// Hands out the first of `entries` (not empty) into `rec`; keeps the rest as a snapshot named
  /// by the record when there are more.
  void start(std::vector<FoundEntry> entries, FindRecord& rec);
  /// Hands out the next entry of the record's snapshot. False when there are no more (the snapshot
  /// is gone then) or the record names no snapshot.
  bool next(FindRecord& rec);
  /// Marks `rec` as naming no search (a find-first that failed): find-next then reports no more.
  static void clear(FindRecord& rec);

  size_t open_searches() const { return lru_.size(); }
  size_t entry_count() const { return entries_; }
  size_t memory_bytes() const;

 private:
  struct Search {
    uint64_t id = 0;
    std::vector<FoundEntry> entries;
  };
  void evict();

  size_t max_searches_;
  size_t max_entries_;
  size_t entries_ = 0;
  uint64_t next_id_ = 1;
  std::list<Search> lru_;  // most recently used first
  std::unordered_map<uint64_t, std::list<Search>::iterator> index_;
};

}  // namespace dos
