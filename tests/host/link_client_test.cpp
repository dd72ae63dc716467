// The application's end of the link, run in process over a socketpair: the test plays the host.
// Host frames are written ahead (the socket buffers them), the application calls run, and then
// the test reads what the application sent.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "host/ads.h"
#include "host/runtime.h"
#include "host/test_host.h"

namespace {

using wire::Chain;
using wire::Frame;
using wire::Kind;
using wire::Node;
using wire::Type;

// Checks how the application's calls turn into frames and how incoming frames turn into return
// codes. The fixture owns both ends of a socketpair and attaches one to the process-wide link.
// Frames are sent before the calls under test and received after them, so one thread plays both
// sides; a call that waits for a frame nobody sent would block unless end_of_script came first.
// Tests outside the fixture set up a link themselves or do without one, and those that end the
// process run it in a child.
class LinkClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    host_fd = fds[0];
    app_fd = fds[1];
    host::attach_link(app_fd);
  }
  void TearDown() override {
    // Detached before the descriptors are closed, so the runtime does not hold a number that the
    // next socketpair may reuse.
    host::attach_link(-1);
    ::close(host_fd);
    ::close(app_fd);
  }
  void send(Kind kind, std::string payload) {
    // A failed ASSERT leaves just this helper; the calling test runs on.
    ASSERT_TRUE(wire::write_frame(host_fd, Frame{kind, std::move(payload)}));
  }
  void send_raw(std::string_view bytes) {
    ASSERT_EQ(::write(host_fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }
  // Closes the sending direction alone: the application meets end of file after the queued frames,
  // while host_fd can still read what it sent.
  void end_of_script() { ::shutdown(host_fd, SHUT_WR); }
  Frame receive() {
    Frame f;
    std::string error;
    // EXPECT is needed because ASSERT macros work only in functions that return void. After a
    // failure the caller gets the frame as far as it was filled.
    EXPECT_EQ(wire::read_frame(host_fd, f, error), wire::ReadStatus::Ok) << error;
    return f;
  }
  void expect_result(int16_t code, const Chain& value) {
    Frame f = receive();
    ASSERT_EQ(f.kind, Kind::Result);
    int16_t got = 0;
    Chain chain;
    std::string error;
    ASSERT_TRUE(wire::parse_result(f.payload, got, chain, error)) << error;
    EXPECT_EQ(got, code);
    EXPECT_EQ(chain, value);
  }
  int host_fd = -1, app_fd = -1;
};

TEST_F(LinkClientTest, RequestsResultsAndPrints) {
  send(Kind::Request, wire::subr_payload(7, {Node::str("*.DWG"), Node::shrt(3)}));
  send(Kind::Request, wire::request_payload(RQXUNLD));
  send(Kind::Request, wire::request_payload(55));
  end_of_script();

  // ads_link first sends a result and then waits for a request. No request has been handled yet,
  // so the first frame the test reads below is RSRSLT with an empty chain.
  EXPECT_EQ(ads_link(RSRSLT), RQSUBR);
  EXPECT_EQ(ads_getfuncode(), 7);
  resbuf* args = ads_getargs();
  ASSERT_NE(args, nullptr);
  EXPECT_STREQ(args->resval.rstring, "*.DWG");
  ASSERT_NE(args->rbnext, nullptr);
  EXPECT_EQ(args->rbnext->resval.rint, 3);
  ads_printf("%s=%d\n", "n", 1);
  ads_printf("%s", "");
  // The value is held until the next ads_link, which sends it together with that call's code:
  // RSERR with "A.DWG".
  ads_retstr("A.DWG");
  EXPECT_EQ(ads_link(RSERR), RQXUNLD);
  EXPECT_EQ(ads_getargs(), nullptr) << "unload frees the argument list";
  EXPECT_EQ(ads_link(RSRSLT), 55);
  EXPECT_EQ(ads_link(RSRSLT), RTFAIL) << "end of file";
  EXPECT_EQ(ads_link(RSRSLT), RTFAIL) << "the link stays failed";

  // The frames are read in the order they were sent, so both prints made while handling request 7
  // lie between the first result and the one that answers it.
  expect_result(RSRSLT, {});
  Frame p = receive();
  EXPECT_EQ(p.kind, Kind::Print);
  EXPECT_EQ(p.payload, "n=1\n");
  p = receive();
  EXPECT_EQ(p.kind, Kind::Print);
  EXPECT_EQ(p.payload, "") << "one frame per call, even an empty one";
  expect_result(RSERR, {Node::str("A.DWG")});
  expect_result(RSRSLT, {});  // a request that set no value sends an empty chain
  // A result goes out even when no further request arrives to follow it.
  expect_result(RSRSLT, {});
}

TEST_F(LinkClientTest, DefunWaitsForItsReply) {
  // The replies are queued ahead and used up in order: the first call gets RTNORM, the second
  // RTERROR, and the third finds the end of the stream.
  send(Kind::DefunReply, wire::status_payload(RTNORM));
  send(Kind::DefunReply, wire::status_payload(RTERROR));
  end_of_script();
  EXPECT_EQ(ads_defun("kar_about", 0), RTNORM);
  EXPECT_EQ(ads_defun("kar_win", 28), RTERROR);
  EXPECT_LT(ads_defun("kar_more", 29), 0) << "no reply: end of file";

  // All three frames are there, since kar_more was sent before its missing reply was noticed.
  for (auto [code, name] : {std::pair{0, "kar_about"}, {28, "kar_win"}, {29, "kar_more"}}) {
    Frame f = receive();
    ASSERT_EQ(f.kind, Kind::Defun);
    int16_t got = 0;
    std::string got_name, error;
    ASSERT_TRUE(wire::parse_defun(f.payload, got, got_name, error)) << error;
    EXPECT_EQ(got, code);
    EXPECT_EQ(got_name, name);
  }
}

TEST_F(LinkClientTest, DefunRefusedByAWrongReplyBreaksTheLink) {
  // ads_defun takes the first request where it expects a reply. The second is a well-formed
  // request still waiting, so the RTFAIL below comes from the broken link and not from a lack of
  // data.
  send(Kind::Request, wire::request_payload(RQXLOAD));
  send(Kind::Request, wire::request_payload(RQXLOAD));
  EXPECT_LT(ads_defun("kar_about", 0), 0);
  EXPECT_EQ(ads_link(RSERR), RTFAIL) << "a desynchronised link is not read on";
}

// Builds a header alone, a 32-bit length and then a 16-bit kind, so that a case can claim a length
// or kind its bytes do not bear out.
std::string header(uint32_t length, uint16_t kind) {
  std::string out;
  wire::put_u32(out, length);
  wire::put_u16(out, kind);
  return out;
}

// The length always matches the payload here, so a case built with it is wrong in its kind or
// content, not in its framing.
std::string frame_bytes(Kind kind, std::string_view payload) {
  return header(uint32_t(payload.size()), uint16_t(kind)) + std::string(payload);
}

TEST(LinkClientGarbage, EveryMalformedFrameIsRTFAIL) {
  // The explicit length 2 keeps the zero byte, at which a plain C string would end. The count of
  // 1000 put after it has no nodes behind it.
  std::string bad_chain = wire::request_payload(RQSUBR) + std::string("\x01\x00", 2);
  wire::put_u32(bad_chain, 1000);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"nothing at all", ""},
      {"truncated header", "\x02\x00"},
      {"truncated payload", header(8, 1) + "ab"},
      {"oversized length", header(wire::kMaxPayload + 1, 1)},
      {"unknown kind", header(0, 9)},
      {"empty request", frame_bytes(Kind::Request, "")},
      {"negative request code", frame_bytes(Kind::Request, wire::request_payload(-3))},
      {"request with trailing bytes", frame_bytes(Kind::Request, wire::request_payload(100) + "x")},
      {"subr with a lying node count", frame_bytes(Kind::Request, bad_chain)},
      {"subr text with NUL", frame_bytes(Kind::Request, [] {
         // Overwriting a byte in place keeps the payload's size, so the NUL is what gets the frame
         // refused.
         std::string p = wire::subr_payload(1, {Node::str("abc")});
         p[p.size() - 2] = '\0';
         return p;
       }())},
      {"defun reply where a request belongs", frame_bytes(Kind::DefunReply, wire::status_payload(5100))},
      {"an application's frame", frame_bytes(Kind::Result, wire::result_payload(1, {}))},
      {"close with a payload", frame_bytes(Kind::Close, "x")},
  };
  for (const Case& c : cases) {
    // Each case needs a new pair and a new attach, because a link that has failed stays failed.
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    ASSERT_EQ(::write(fds[0], c.bytes.data(), c.bytes.size()), ssize_t(c.bytes.size()));
    ::shutdown(fds[0], SHUT_WR);
    // By now the bytes are queued and the sending side is shut, so a short frame ends in end of
    // file instead of a wait. fds[0] stays open for reading and can take the result that ads_link
    // sends.
    host::attach_link(fds[1]);
    EXPECT_EQ(ads_link(RSRSLT), RTFAIL) << c.what;
    host::attach_link(-1);
    ::close(fds[0]);
    ::close(fds[1]);
  }
}

TEST(LinkClientGarbage, WithoutALinkEveryExchangeFails) {
  host::attach_link(-1);
  EXPECT_EQ(ads_link(RSRSLT), RTFAIL);
  EXPECT_LT(ads_defun("kar_about", 0), 0);
}

TEST(LinkClientDeath, CloseEndsTheProcessQuietly) {
  // The block runs in a child process, as ads_link is expected to end it with status 0. If it
  // returned, the message and the abort would break both the empty-output pattern and the exit
  // status.
  EXPECT_EXIT(
      {
        int fds[2];
        socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
        wire::write_frame(fds[0], Frame{Kind::Close, ""});
        host::attach_link(fds[1]);
        ads_link(RSRSLT);
        std::fprintf(stderr, "ads_link returned");
        std::abort();
      },
      ::testing::ExitedWithCode(0), "^$");
}

TEST(LinkClientDeath, StartedByHandSaysHowToStartIt) {
  struct Case {
    const char* what;
    const char* value;  // null: unset
  } cases[] = {{"unset", nullptr}, {"empty", ""}, {"not a number", "x3"}, {"closed", "999"}};
  // Each case changes the environment in its own child, so no setting carries over to the next one
  // or to the test process.
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          if (c.value) setenv(wire::kLinkFdVariable, c.value, 1);
          else unsetenv(wire::kLinkFdVariable);
          ads_init(0, nullptr);
        },
        ::testing::ExitedWithCode(1), "^karven: .*start it from karlisp: \\(xload \"karven\"\\)\n$")
        << c.what;
  }
}

TEST(LinkClientDeath, InitFindsTheLinkInTheEnvironment) {
  // The exit status carries the answer out of the child: 7 when the request came through the link
  // that ads_init found, 8 for any other result.
  EXPECT_EXIT(
      {
        int fds[2];
        socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
        setenv(wire::kLinkFdVariable, std::to_string(fds[1]).c_str(), 1);
        ads_init(0, nullptr);
        wire::write_frame(fds[0], Frame{Kind::Request, wire::request_payload(RQXLOAD)});
        std::exit(ads_link(RSRSLT) == RQXLOAD ? 7 : 8);
      },
      ::testing::ExitedWithCode(7), "");
}

TEST(Runtime, MessagePrintIsCaptionedWithTheApplicationName) {
  testing::internal::CaptureStderr();
  host::message_print("KARVEN: bad status from ads_link() = %d\n", -3);
  // A text without a line end gets one, while the message above, which brings its own, is not
  // given a second.
  host::message_box("ADS Error Aborting", "no line end");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "KARVEN Message: KARVEN: bad status from ads_link() = -3\n"
            "ADS Error Aborting: no line end\n");
  EXPECT_STREQ(host::app_name(), "KARVEN");
}

}  // namespace
