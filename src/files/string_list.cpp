/*
 * Builds chains of string nodes that can be released after any failure. StringList keeps both ends
 * of its chain and passes the tail by reference to append_entry, which advances it, so adding
 * never walks the chain.
 */
#include "files/string_list.h"

#include <cassert>
#include <cstring>

#include "dos/machine.h"

namespace files {

AddResult append_entry(resbuf*& tail, size_t block_size, std::string_view text) {
  assert(tail != nullptr && tail->rbnext == nullptr);
  // The terminator needs a byte: a 13-byte block takes 12 characters, not 13.
  if (text.size() >= block_size) return AddResult::TooLong;
  resbuf* node = ads_newrb(RTSTR);
  tail->rbnext = node;
  if (node == nullptr) return AddResult::NoNode;
  node->rbnext = nullptr;
  tail = node;
  char* block = static_cast<char*>(dos::heap_alloc(block_size));
  // Stored before the null check, so a failed allocation leaves the null text that
  // drop_blockless_tail looks for.
  node->resval.rstring = block;
  if (block == nullptr) return AddResult::NoBlock;
  std::memcpy(block, text.data(), text.size());
  block[text.size()] = '\0';
  return AddResult::Added;
}

resbuf* chain_tail(resbuf* head) {
  resbuf* tail = head;
  while (tail != nullptr && tail->rbnext != nullptr) tail = tail->rbnext;
  return tail;
}

resbuf* drop_blockless_tail(resbuf* head) {
  resbuf* before = head;
  if (before == nullptr || before->rbnext == nullptr) return before;
  while (before->rbnext->rbnext != nullptr) before = before->rbnext;
  // The loop stops one node early because unlinking the last node needs its predecessor.
  resbuf* last = before->rbnext;
  if (last->restype != RTSTR || last->resval.rstring != nullptr) return last;
  before->rbnext = nullptr;
  ads_relrb(last);
  return before;
}

StringList::StringList(size_t block_size) : block_size_(block_size) {
  head_ = ads_newrb(RTNIL);
  if (head_ != nullptr) head_->rbnext = nullptr;
  tail_ = head_;
}

AddResult StringList::add(std::string_view text) {
  if (head_ == nullptr) return AddResult::NoNode;
  return append_entry(tail_, block_size_, text);
}

void StringList::hand_over() const {
  if (head_ == nullptr) {
    ads_retnil();
    return;
  }
  ads_retlist(head_->rbnext);
}

void StringList::release() {
  if (head_ == nullptr) return;
  ads_relrb(head_);
  // Cleared so that the destructor's call after an explicit release frees nothing twice.
  head_ = nullptr;
  tail_ = nullptr;
}

}  // namespace files
