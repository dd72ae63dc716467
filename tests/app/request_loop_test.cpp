// The request loop and the print-only handlers in process: what a separate karven process
// cannot show (a link status of the loop's choosing, the argument list after dispatch).
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "app/about_help.h"
#include "app/function_table.h"
#include "app/request_loop.h"
#include "host/test_host.h"

namespace {

using wire::Chain;
using wire::Frame;
using wire::Kind;
using wire::Node;

// A row's position in the table is what this test fixes: rows 0, 15 and 28 are pinned by name, so
// a row added or removed ahead of one of them shifts it and fails here.
TEST(FunctionTable, RowsAreAlphabeticalSoTheCodesAreFixed) {
  EXPECT_STREQ(kFunctionTable[0].name, "kar_about");
  EXPECT_STREQ(kFunctionTable[15].name, "kar_help");
  EXPECT_STREQ(kFunctionTable[28].name, "kar_win");
  for (int i = 0; i < kFunctionCount; ++i) {
    const FunctionRow& row = kFunctionTable[i];
    EXPECT_EQ(std::strncmp(row.name, "kar_", 4), 0) << row.name;
    EXPECT_NE(row.handler, nullptr) << row.name;
    // An assertion that stops the test, because the next check indexes strlen - 1, which would
    // wrap around on an empty help text.
    ASSERT_GT(std::strlen(row.help), 0u) << row.name;
    EXPECT_NE(row.help[std::strlen(row.help) - 1], '.') << row.name;
    if (i > 0) {
      // Strictly less, so a duplicate name fails as well as one out of order.
      EXPECT_LT(std::strcmp(kFunctionTable[i - 1].name, row.name), 0) << row.name;
    }
  }
}

TEST(AboutHelp, AboutPrintsTheBannerAndIgnoresItsArguments) {
  const std::string banner =
      "\nKARVEN Release 2_c1"
      "\nCopyright (C) 1994-2026 Karven Example Software (a fictional maker)"
      "\n100 Example Street, Suite 555"
      "\nNowhere City, NX 00000"
      "\nTelephone (555) 555-0142"
      "\n";
  // One run with no arguments and one with two nodes of different types; status, nil value and
  // printed text must be the same for both.
  for (const Chain& args : {Chain{}, Chain{Node::shrt(1), Node::str("x")}}) {
    host::CallOutcome out = host::call_handler(kar_about, args);
    EXPECT_EQ(out.status, RTNORM);
    EXPECT_EQ(out.value_calls, 1);
    EXPECT_TRUE(out.is_nil());
    EXPECT_EQ(out.printed, banner) << "arguments: " << args.size();
  }
}

TEST(AboutHelp, HelpListsEveryRowAndIgnoresItsArguments) {
  std::string listing = "\nKARVEN Release 2_c1\n";
  // The expected listing is built from the table itself, so a new row needs no change here; only
  // the heading and the column layout are spelled out.
  for (const FunctionRow& row : kFunctionTable)
    listing += std::string("  ") + row.name + "\t\t" + row.help + "\n";
  for (const Chain& args : {Chain{}, Chain{Node::shrt(1), Node::str("x")}}) {
    host::CallOutcome out = host::call_handler(kar_help, args);
    EXPECT_EQ(out.status, RTNORM);
    EXPECT_EQ(out.value_calls, 1);
    EXPECT_TRUE(out.is_nil());
    EXPECT_EQ(out.printed, listing) << "arguments: " << args.size();
  }
}

// A link that plays back a fixed list of statuses and records the result codes it was given.
std::vector<int> script;
// Kept at namespace scope because the link is a plain function with no object to hold state; a
// test must clear it before use, or it still holds the codes of an earlier one.
std::vector<int> results_seen;
int scripted_link(int result_code) {
  results_seen.push_back(result_code);
  // An exhausted script answers with a negative status, so a loop that asks too often ends instead
  // of reading from an empty vector.
  if (script.empty()) return RTFAIL;
  int status = script.front();
  script.erase(script.begin());
  return status;
}

TEST(RequestLoop, ServesUntilANegativeStatusAndReturnsIt) {
  // Without a link no definition is taken, so the load request fails.
  host::attach_link(-1);
  // The first call carries RSRSLT before any request has been served, and each later call carries
  // the outcome of the status before it. So RSERR in fifth place answers RQXLOAD in fourth, and
  // the unknown 55, 0 and 7 still get RSRSLT.
  script = {RQXUNLD, 55, 0, RQXLOAD, 7, -3, RQXUNLD};
  results_seen.clear();
  EXPECT_EQ(serve_requests(scripted_link), -3);
  EXPECT_EQ(results_seen, (std::vector<int>{RSRSLT, RSRSLT, RSRSLT, RSRSLT, RSERR, RSRSLT}));
  EXPECT_EQ(script, std::vector<int>{RQXUNLD}) << "nothing is asked after a negative status";
}

// main's loop over a link that fails with -3 after one request.
void serve_until_minus_3() {
  // The script is filled inside the function because a death test runs its statement in a child
  // process, away from the parent's variables.
  script = {RQXUNLD, -3};
  fail_on_link_status(serve_requests(scripted_link));
}

TEST(RequestLoopDeath, BadLinkStatusShowsTheMessageAndExits1) {
  EXPECT_EXIT(serve_until_minus_3(), ::testing::ExitedWithCode(1), "^KARVEN Message: KARVEN: bad status from ads_link\\(\\) = -3\n$");
}

// The real ads_link over a socketpair whose host end the test scripted ahead.
class LinkedLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    host_fd = fds[0];
    host::attach_link(fds[1]);
    app_fd = fds[1];
  }
  void TearDown() override {
    // The link is detached before the descriptors are closed, so it is never left holding a closed
    // one.
    host::attach_link(-1);
    ::close(host_fd);
    ::close(app_fd);
  }
  // Nothing reads the other end yet: the frames wait in the socket's buffer, so a script must be
  // small enough to fit there.
  void send(Kind kind, std::string payload) {
    ASSERT_TRUE(wire::write_frame(host_fd, Frame{kind, std::move(payload)}));
  }
  // Shutting down the application's writing side gives the reader an end of stream after the last
  // frame; without it the final read would block. Call it only once the loop has returned.
  std::vector<Frame> sent_by_application() {
    std::vector<Frame> frames;
    Frame f;
    std::string error;
    ::shutdown(app_fd, SHUT_WR);
    while (wire::read_frame(host_fd, f, error) == wire::ReadStatus::Ok) frames.push_back(f);
    return frames;
  }
  int host_fd = -1, app_fd = -1;
};

// Checks, at every exchange, that the argument list of the request before is still intact.
int exchanges = 0;
// Returns void because the ASSERT macros leave by a plain return, which a function returning int
// could not compile; checked_link supplies the status.
void link_checking_args(int) {
  resbuf* args = ads_getargs();
  // The first exchange has no request before it, so there is no list to check yet.
  if (exchanges++ > 0) {
    ASSERT_NE(args, nullptr);
    ASSERT_NE(args->rbnext, nullptr);
    EXPECT_EQ(args->restype, RTSTR);
    EXPECT_STREQ(args->resval.rstring, "STILL.HERE");
    EXPECT_EQ(args->rbnext->resval.rint, 42);
  }
}

int checked_link(int result_code) {
  link_checking_args(result_code);
  return ads_link(result_code);
}

TEST_F(LinkedLoop, ArgumentListOutlivesDispatch) {
  send(Kind::Request, wire::subr_payload(0, {Node::str("STILL.HERE"), Node::shrt(42)}));
  ::shutdown(host_fd, SHUT_WR);
  exchanges = 0;
  EXPECT_EQ(serve_requests(checked_link), RTFAIL);
  // The first exchange delivers the request and the second meets the end of the stream. A count of
  // 2 therefore shows that the list was checked once after dispatch.
  EXPECT_EQ(exchanges, 2);
}

TEST_F(LinkedLoop, ARefusedDefinitionStopsTheLoad) {
  send(Kind::Request, wire::request_payload(RQXLOAD));
  // Replies are queued in the order the definitions will ask for them: three accepted, the fourth
  // refused.
  for (int i = 0; i < 3; ++i) send(Kind::DefunReply, wire::status_payload(RTNORM));
  send(Kind::DefunReply, wire::status_payload(RTERROR));
  ::shutdown(host_fd, SHUT_WR);
  EXPECT_EQ(serve_requests(ads_link), RTFAIL);
  std::vector<Frame> frames = sent_by_application();
  std::vector<Kind> kinds;
  for (const Frame& f : frames) kinds.push_back(f.kind);
  // Four Defun frames and no fifth, though the table has more rows: the refusal ends the load. The
  // first Result opens the exchange and the last one reports the load.
  EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Result, Kind::Defun, Kind::Defun, Kind::Defun,
                                      Kind::Defun, Kind::Result}));
  int16_t code = 0;
  Chain value;
  std::string error;
  ASSERT_TRUE(wire::parse_result(frames.back().payload, code, value, error)) << error;
  EXPECT_EQ(code, RSERR);
}

}  // namespace
