/*
 * Checks StringList and the free functions that work on the same kind of chain: a head node of
 * type RTNIL, then one string node per entry with its text in a separate block. An entry needs a
 * node first and a block second, and two seams make either step fail so that the tests can see
 * what is left in the chain. The fixture compares the live buffer count around each test, which
 * turns a forgotten node into a failure.
 */
#include "files/string_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/machine.h"
#include "host/test_host.h"

namespace {

// Takes the first entry, not the head, whose type would fail the check; a null chain gives an
// empty vector.
std::vector<std::string> texts(const resbuf* chain) {
  std::vector<std::string> out;
  for (; chain != nullptr; chain = chain->rbnext) {
    EXPECT_EQ(chain->restype, RTSTR);
    // A node whose block failed has a null text, from which a std::string must not be built, so a
    // marker stands in for it.
    out.push_back(chain->resval.rstring != nullptr ? chain->resval.rstring : "<no block>");
  }
  return out;
}

/// Turns both fault seams off whatever a test leaves behind.
class StringListTest : public ::testing::Test {
 protected:
  void SetUp() override { before_ = host::live_result_buffers(); }
  // Lists local to a test are destroyed before this runs, so their release is already counted.
  void TearDown() override {
    host::fail_result_buffer(0);
    dos::fail_heap_block(0);
    EXPECT_EQ(host::live_result_buffers(), before_) << "result buffers leaked";
  }
  long before_ = 0;
};

TEST_F(StringListTest, KeepsEntriesInOrderBehindTheHead) {
  // 13 bytes hold an 8.3 name with its dot and terminator; LONGNAME.EXT fills them exactly.
  files::StringList list(13);
  ASSERT_TRUE(list.ok());
  EXPECT_EQ(list.head()->restype, RTNIL);
  EXPECT_EQ(list.entries(), nullptr);
  for (const char* name : {"B.TXT", "A.TXT", "LONGNAME.EXT"})
    EXPECT_EQ(list.add(name), files::AddResult::Added) << name;
  EXPECT_EQ(texts(list.entries()), (std::vector<std::string>{"B.TXT", "A.TXT", "LONGNAME.EXT"}));
  // One buffer for the head and three for the entries.
  EXPECT_EQ(host::live_result_buffers(), before_ + 4);
  list.release();
  EXPECT_EQ(host::live_result_buffers(), before_);
  list.release();  // a second release does nothing
  // After release there is no head to append to, so add reports NoNode just as it does when the
  // head could not be made.
  EXPECT_EQ(list.add("X"), files::AddResult::NoNode);
}

TEST_F(StringListTest, BlockSizeBoundsTheText) {
  // "C:" needs three bytes with its terminator and fits; "C:\" needs four.
  files::StringList list(3);
  EXPECT_EQ(list.add("C:"), files::AddResult::Added);
  EXPECT_EQ(list.add("C:\\"), files::AddResult::TooLong);
  EXPECT_EQ(texts(list.entries()), (std::vector<std::string>{"C:"}));
  EXPECT_EQ(host::live_result_buffers(), before_ + 2);  // nothing allocated for the long one
}

TEST_F(StringListTest, NoHeadNode) {
  // The seam is armed before the constructor because that is where the head is allocated.
  host::fail_result_buffer(1);
  files::StringList list(13);
  EXPECT_FALSE(list.ok());
  EXPECT_EQ(list.add("A"), files::AddResult::NoNode);
  EXPECT_EQ(host::live_result_buffers(), before_);
}

TEST_F(StringListTest, EveryNodeFailureLeavesAReleasableChain) {
  for (int failing = 1; failing <= 3; ++failing) {
    files::StringList list(13);
    // Armed after the list exists, so the head is not counted: with failing 2, N0 is added and N1
    // fails.
    host::fail_result_buffer(failing);
    files::AddResult last = files::AddResult::Added;
    int added = 0;
    // The bound of four ends the loop if the seam does not fire, and the check on last then
    // reports it.
    while (added < 4 && (last = list.add("N" + std::to_string(added))) == files::AddResult::Added)
      ++added;
    host::fail_result_buffer(0);
    EXPECT_EQ(last, files::AddResult::NoNode) << "failing node " << failing;
    EXPECT_EQ(added, failing - 1) << "failing node " << failing;
    EXPECT_EQ(texts(list.entries()).size(), static_cast<size_t>(added));
  }
}

TEST_F(StringListTest, EveryBlockFailureLeavesTheNodeLinkedWithoutBlock) {
  for (int failing = 1; failing <= 3; ++failing) {
    files::StringList list(256);
    dos::fail_heap_block(failing);
    files::AddResult last = files::AddResult::Added;
    int added = 0;
    while (added < 4 && (last = list.add("N" + std::to_string(added))) == files::AddResult::Added)
      ++added;
    dos::fail_heap_block(0);
    EXPECT_EQ(last, files::AddResult::NoBlock) << "failing block " << failing;
    EXPECT_EQ(added, failing - 1) << "failing block " << failing;
    std::vector<std::string> got = texts(list.entries());
    // The failed entry's node counts too: with failing 2 the chain reads N0 and then the marker,
    // though added is 1.
    ASSERT_EQ(got.size(), static_cast<size_t>(failing));
    EXPECT_EQ(got.back(), "<no block>");
    // Released at the end of the scope, the blockless node with the rest (LSan checks blocks).
  }
}

TEST_F(StringListTest, BlocklessTailTakenOutAndTheChainGoesOn) {
  // The way a search that appends to an existing chain recovers from a failed block.
  resbuf* head = ads_newrb(RTNIL);
  ASSERT_NE(head, nullptr);
  resbuf* tail = head;
  ASSERT_EQ(files::append_entry(tail, 256, "C:\\A.TXT"), files::AddResult::Added);
  dos::fail_heap_block(1);
  // append_entry moves tail on to the new node even when its block fails, as the chain_tail check
  // below confirms.
  ASSERT_EQ(files::append_entry(tail, 256, "C:\\B.TXT"), files::AddResult::NoBlock);
  dos::fail_heap_block(0);
  EXPECT_EQ(files::chain_tail(head), tail);
  // The result must replace tail, which would otherwise point to the node just taken out.
  tail = files::drop_blockless_tail(head);
  EXPECT_EQ(tail, head->rbnext);
  EXPECT_EQ(files::drop_blockless_tail(head), tail);  // a complete last node stays
  resbuf* end = files::chain_tail(head);
  ASSERT_EQ(files::append_entry(end, 256, "C:\\SUB\\C.TXT"), files::AddResult::Added);
  EXPECT_EQ(texts(head->rbnext), (std::vector<std::string>{"C:\\A.TXT", "C:\\SUB\\C.TXT"}));
  EXPECT_EQ(files::drop_blockless_tail(nullptr), nullptr);
  ads_relrb(head);
}

TEST_F(StringListTest, BlocklessOnlyEntryLeavesAnEmptyChain) {
  resbuf* head = ads_newrb(RTNIL);
  ASSERT_NE(head, nullptr);
  resbuf* tail = head;
  dos::fail_heap_block(1);
  ASSERT_EQ(files::append_entry(tail, 13, "A"), files::AddResult::NoBlock);
  dos::fail_heap_block(0);
  // With its one entry gone, the head is the last node and becomes the place to append.
  EXPECT_EQ(files::drop_blockless_tail(head), head);
  EXPECT_EQ(head->rbnext, nullptr);
  EXPECT_EQ(files::drop_blockless_tail(head), head);  // the head node itself is never taken
  ads_relrb(head);
}

}  // namespace
