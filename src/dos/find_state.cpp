/*
 * Keeps search results between calls: start files a list under a fresh number, and next uses the
 * number and position held in the caller's record to copy out one entry and advance. lru_ owns the
 * lists, index_ finds them by number, and entries_ must stay equal to the sum of their sizes.
 */
#include "dos/find_state.h"

#include <cstring>

namespace dos {

namespace {

// Layout of the reserved bytes: a tag, the snapshot's number, the index of the next entry.
constexpr uint8_t kTag[2] = {'K', 'S'};
constexpr size_t kIdAt = 2;
// The 8-byte number fills bytes 2 to 9; memcpy is used since neither field need be aligned.
constexpr size_t kIndexAt = 10;

void write_state(FindRecord& rec, uint64_t id, uint32_t index) {
  std::memset(rec.reserved, 0, sizeof rec.reserved);
  std::memcpy(rec.reserved, kTag, sizeof kTag);
  std::memcpy(rec.reserved + kIdAt, &id, sizeof id);
  std::memcpy(rec.reserved + kIndexAt, &index, sizeof index);
}

bool read_state(const FindRecord& rec, uint64_t& id, uint32_t& index) {
  if (std::memcmp(rec.reserved, kTag, sizeof kTag) != 0) return false;
  std::memcpy(&id, rec.reserved + kIdAt, sizeof id);
  std::memcpy(&index, rec.reserved + kIndexAt, sizeof index);
  // Number 0 means no search, which is why next_id_ starts at 1.
  return id != 0;
}

}  // namespace

void fill_record(const FoundEntry& e, FindRecord& rec) {
  rec.attrib = e.attrib;
  rec.wr_time = e.wr_time;
  rec.wr_date = e.wr_date;
  // Keeps the low 32 bits: 5368709120 bytes show as 1073741824 here, while true_size holds the
  // full value.
  rec.size = static_cast<uint32_t>(e.size);
  rec.true_size = e.size;
  std::memcpy(rec.name, e.name, sizeof rec.name);
}

void SearchTable::clear(FindRecord& rec) {
  write_state(rec, 0, 0);
}

SearchTable::SearchTable(size_t max_searches, size_t max_entries)
    : max_searches_(max_searches), max_entries_(max_entries) {}

void SearchTable::start(std::vector<FoundEntry> entries, FindRecord& rec) {
  fill_record(entries.front(), rec);
  if (entries.size() == 1) {
    write_state(rec, 0, 0);
    return;
  }
  const uint64_t id = next_id_++;
  entries_ += entries.size();
  lru_.push_front(Search{id, std::move(entries)});
  index_[id] = lru_.begin();
  // Entry 0 is already in the record, so the walk resumes at 1.
  write_state(rec, id, 1);
  evict();
}

bool SearchTable::next(FindRecord& rec) {
  uint64_t id = 0;
  uint32_t index = 0;
  if (!read_state(rec, id, index)) return false;
  auto found = index_.find(id);
  // An evicted snapshot ends the walk like an exhausted one.
  if (found == index_.end()) {
    write_state(rec, 0, 0);
    return false;
  }
  Search& s = *found->second;
  if (index >= s.entries.size()) {
    write_state(rec, 0, 0);
    return false;
  }
  fill_record(s.entries[index], rec);
  if (index + 1 == s.entries.size()) {
    // Subtract before erasing, because s refers into the list node.
    entries_ -= s.entries.size();
    lru_.erase(found->second);
    index_.erase(found);
    write_state(rec, 0, 0);
  } else {
    // splice moves the node without invalidating iterators, so index_ stays correct.
    lru_.splice(lru_.begin(), lru_, found->second);
    write_state(rec, id, index + 1);
  }
  return true;
}

void SearchTable::evict() {
  // The search just started (at the front) always stays.
  while (lru_.size() > 1 && (lru_.size() > max_searches_ || entries_ > max_entries_)) {
    entries_ -= lru_.back().entries.size();
    index_.erase(lru_.back().id);
    lru_.pop_back();
  }
}

size_t SearchTable::memory_bytes() const {
  size_t bytes = lru_.size() * (sizeof(Search) + 48);
  for (const Search& s : lru_) bytes += s.entries.capacity() * sizeof(FoundEntry);
  return bytes;
}

}  // namespace dos
