// Result buffers: allocation, release, building, the owned argument list, fault injection.
#include <gtest/gtest.h>

#include <cstring>

#include "host/ads.h"
#include "host/test_host.h"

namespace {

using wire::Node;
using wire::Type;

// Checks who owns result buffers and when they are given back. SetUp notes the number of live
// buffers and TearDown expects the same number, so each test must release what it allocates, and
// calls that fail must leave nothing behind. The tests make nodes singly or through ads_buildlist
// and hand whole chains to ads_relrb; the last one goes through a handler call, where the argument
// list belongs to the host.
class ResbufTest : public ::testing::Test {
 protected:
  void SetUp() override { base = host::live_result_buffers(); }
  void TearDown() override {
    // Switches the injected shortage off, so that a count not yet used up cannot fail an
    // allocation in a later test.
    host::fail_result_buffer(0);
    EXPECT_EQ(host::live_result_buffers(), base) << "a test left result buffers allocated";
  }
  long base = 0;
};

TEST_F(ResbufTest, NewNodeIsBlankAndReleasesWithItsText) {
  resbuf* rb = ads_newrb(RTSTR);
  ASSERT_NE(rb, nullptr);
  EXPECT_EQ(rb->restype, RTSTR);
  EXPECT_EQ(rb->rbnext, nullptr);
  EXPECT_EQ(rb->resval.rstring, nullptr);
  // The text must be heap memory, because releasing the node releases it too; a literal would not
  // do.
  rb->resval.rstring = static_cast<char*>(std::malloc(13));
  std::strcpy(rb->resval.rstring, "A.TXT");
  rb->rbnext = ads_newrb(RTNIL);
  EXPECT_EQ(host::live_result_buffers(), base + 2);
  // One call releases the whole chain, both nodes.
  EXPECT_EQ(ads_relrb(rb), RTNORM);
  EXPECT_EQ(ads_relrb(nullptr), RTNORM);
}

TEST_F(ResbufTest, BuildListCopiesTheTexts) {
  char a[] = "C:\\", b[] = "ACAD";
  resbuf* list = ads_buildlist(RTSTR, a, RTSTR, b, RTSHORT, 7, RTLONG, -70000, RTREAL, 2.5, RTT, 0);
  ASSERT_NE(list, nullptr);
  // Changes the caller's array after the list is built; the node must still read "C:\".
  a[0] = 'X';
  wire::Chain seen;
  for (resbuf* rb = list; rb; rb = rb->rbnext) seen.push_back(Node::of(Type(rb->restype)));
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_STREQ(list->resval.rstring, "C:\\");
  EXPECT_STREQ(list->rbnext->resval.rstring, "ACAD");
  EXPECT_EQ(list->rbnext->rbnext->resval.rint, 7);
  EXPECT_EQ(list->rbnext->rbnext->rbnext->resval.rlong, -70000);
  EXPECT_EQ(list->rbnext->rbnext->rbnext->rbnext->resval.rreal, 2.5);
  EXPECT_EQ(seen[5].type, Type::T);
  EXPECT_EQ(host::live_result_buffers(), base + 6);
  EXPECT_EQ(ads_relrb(list), RTNORM);
}

TEST_F(ResbufTest, BuildListOfAnUnknownTypeLeavesNothing) {
  // The node for "a" comes before the unknown type 4242 and must not survive the failure, which
  // TearDown checks.
  EXPECT_EQ(ads_buildlist(RTSTR, "a", 4242, 1, 0), nullptr);
  EXPECT_EQ(ads_buildlist(0), nullptr);
}

TEST_F(ResbufTest, InjectedShortageFailsExactlyTheNthCall) {
  // The count is of calls, not nodes: the two-node ads_buildlist is call 2, the next ads_newrb is
  // call 3 and fails, and call 4 works again.
  host::fail_result_buffer(3);
  resbuf* first = ads_newrb(RTSTR);
  resbuf* second = ads_buildlist(RTSTR, "x", RTSTR, "y", 0);
  testing::internal::CaptureStderr();
  resbuf* third = ads_newrb(RTSTR);
  std::string message = testing::internal::GetCapturedStderr();
  resbuf* fourth = ads_newrb(RTNIL);
  EXPECT_NE(first, nullptr);
  EXPECT_NE(second, nullptr);
  EXPECT_EQ(third, nullptr);
  EXPECT_NE(fourth, nullptr);
  EXPECT_EQ(message, "ADS Error Aborting: Insufficient memory for result buffer.\n");
  ads_relrb(first);
  ads_relrb(second);
  ads_relrb(fourth);

  host::fail_result_buffer(1);
  EXPECT_EQ(ads_buildlist(RTSTR, "x", 0), nullptr);
}

int release_own_args(resbuf* args) {
  int whole = ads_relrb(args);
  // Reading args after the first attempt relies on that attempt being refused. "KEPT" comes back
  // only if releasing from the head and from the second node both give RTERROR.
  int tail = ads_relrb(args->rbnext);
  ads_retstr(whole == RTERROR && tail == RTERROR ? args->resval.rstring : "released");
  return RTNORM;
}

TEST_F(ResbufTest, TheArgumentListIsNotTheHandlersToRelease) {
  host::CallOutcome out = host::call_handler(release_own_args, {Node::str("KEPT"), Node::of(Type::T)});
  EXPECT_EQ(out.value, wire::Chain{Node::str("KEPT")});
  EXPECT_EQ(ads_getargs()->rbnext->restype, RTT) << "the list stays valid after the call";
}

}  // namespace
