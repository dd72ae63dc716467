// The string list: how every function that answers with a list of strings builds, hands over
// and releases it. A chain of result buffers: a head node of type RTNIL that only anchors the
// chain and never reaches the host, then one RTSTR node per entry in the order added, each
// owning a string block of a size fixed per list. Releasing the head node with ads_relrb frees
// the whole chain, blocks included.
//
// The allocation order is part of the behaviour: a node is linked into the chain the moment it
// exists and its block is stored the moment it exists, so a release at any point frees exactly
// what was allocated.
#pragma once

#include <cstddef>
#include <string_view>

#include "host/ads.h"

namespace files {

/// What adding one entry did.
enum class AddResult {
  Added,    // a node with its block, holding the text, is the new last node
  NoNode,   // ads_newrb failed; the chain is unchanged
  NoBlock,  // the node is linked as the last node but has no block (rstring null)
  TooLong,  // the text with its terminator does not fit a block; nothing was allocated
};

/// Adds `text` behind `tail`, the last node of a chain: a node from ads_newrb(RTSTR) stored at
/// once in tail->rbnext, then a block of `block_size` bytes from dos::heap_alloc stored at once in
/// the node. On Added and NoBlock `tail` moves to the new node.
AddResult append_entry(resbuf*& tail, size_t block_size, std::string_view text);

/// The last node of the chain that starts at `head` (the head itself when it has no successor).
resbuf* chain_tail(resbuf* head);

/// Takes the last node of the chain from `head` out again when it is a string node without a
/// block (what NoBlock leaves behind) and frees it. Returns the new last node.
resbuf* drop_blockless_tail(resbuf* head);

/// One string list, released exactly once: by release() or at the end of its scope.
class StringList {
 public:
  /// Starts a list whose entries each get a block of `block_size` bytes. The head node comes
  /// from ads_newrb(RTNIL); when that fails, ok() is false and the list takes no entries.
  explicit StringList(size_t block_size);
  ~StringList() { release(); }
  StringList(const StringList&) = delete;
  StringList& operator=(const StringList&) = delete;

  bool ok() const { return head_ != nullptr; }
  /// Adds `text` at the end. Only Added leaves a complete list; after NoBlock the last node has
  /// no block (drop_blockless_tail takes it out again, release frees it with the rest).
  AddResult add(std::string_view text);
  /// The head node, for code that walks or extends the chain itself (null when !ok()).
  resbuf* head() const { return head_; }
  /// The first entry (the LISP list), null while the list is empty.
  const resbuf* entries() const { return head_ == nullptr ? nullptr : head_->rbnext; }
  /// Hands the entries to the host as the LISP value: ads_retlist, which gives nil for none.
  void hand_over() const;
  /// Frees the chain from the head node; later calls do nothing.
  void release();

 private:
  size_t block_size_;
  resbuf* head_ = nullptr;
  resbuf* tail_ = nullptr;
};

}  // namespace files
