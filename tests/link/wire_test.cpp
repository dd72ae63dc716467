// The link codec: frames, chains and payloads, well-formed and malformed.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <limits>
#include <thread>

#include "link/wire.h"

namespace {

using wire::Chain;
using wire::Frame;
using wire::Kind;
using wire::Node;
using wire::ReadStatus;
using wire::Type;

// Both ends of a socketpair, closed when the test ends.
struct Pair {
  // -1 means not open, so the destructor can tell what is left to close when a test has already
  // closed one end.
  int host = -1, app = -1;
  Pair() {
    int fds[2];
    // A constructor cannot report failure, so both ends simply stay -1; a test can check for that
    // before it uses them.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0) {
      host = fds[0];
      app = fds[1];
    }
  }
  ~Pair() {
    close_host();
    if (app >= 0) ::close(app);
  }
  // Closing this end gives the reader at app its end of input. Resetting host makes a second call
  // harmless; otherwise the destructor might close a descriptor number that has been given out
  // again.
  void close_host() {
    if (host >= 0) ::close(host);
    host = -1;
  }
  // ASSERT_EQ leaves only this function, not the calling test. The strings sent are a few bytes
  // long and fit the socket's buffer, so no reader has to be running yet.
  void send_raw(std::string_view bytes) const {
    ASSERT_EQ(::write(host, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
};

// Builds the six header bytes by hand, a 4-byte length and a 2-byte kind, so that tests can
// announce lengths and kinds that do not match what follows. header(10, 1) gives 0a 00 00 00 01
// 00.
std::string header(uint32_t length, uint16_t kind) {
  std::string out;
  wire::put_u32(out, length);
  wire::put_u16(out, kind);
  return out;
}

// The type code stands alone, so a table row can cut off or falsify the value after it.
std::string node_code(Type t) {
  std::string out;
  wire::put_u16(out, static_cast<uint16_t>(t));
  return out;
}

// Holds the ends of the short range, the lowest 32-bit long, an empty text and the types that
// carry no value. The long is written as a subtraction because 2147483648 does not fit an int, so
// its negation would not be an int either.
Chain sample_chain() {
  return {Node::str("C:\\ACAD\\*.DWG"), Node::shrt(-32768), Node::shrt(32767),
          Node::lng(-2147483647 - 1), Node::rl(-1.5e300), Node::of(Type::ListBegin),
          Node::str(""), Node::of(Type::DotEnd), Node::of(Type::ListEnd), Node::of(Type::Nil),
          Node::of(Type::T), Node::of(Type::Void)};
}

TEST(Wire, ChainRoundTripsEveryType) {
  std::string bytes = "prefix";
  ASSERT_TRUE(wire::encode_chain(sample_chain(), bytes));
  // Encoding appends after the six bytes of "prefix", so decoding starts at 6. It must move pos to
  // the end, as a caller needs it to find trailing bytes.
  size_t pos = 6;
  Chain back;
  std::string error;
  ASSERT_TRUE(wire::decode_chain(bytes, pos, back, error)) << error;
  EXPECT_EQ(pos, bytes.size());
  EXPECT_EQ(back, sample_chain());
}

TEST(Wire, ChainEncodingIsLittleEndian) {
  std::string bytes;
  ASSERT_TRUE(wire::encode_chain({Node::str("AB"), Node::shrt(-2)}, bytes));
  // count 2; RTSTR 5005 = 0x138D, length 2, "AB"; RTSHORT 5003 = 0x138B, -2.
  const std::string expected("\x02\x00\x00\x00" "\x8d\x13" "\x02\x00\x00\x00" "AB"
                             "\x8b\x13" "\xfe\xff", 16);
  // The 16 is 4 + 2 + 4 + 2 for the count and the text, and 2 + 2 for the short. It must be given
  // because the bytes hold NULs, and the literal is split before "AB" because a hex escape would
  // swallow those letters.
  EXPECT_EQ(bytes, expected);
}

// The two lambdas make a valid short and then set its integer one past the range, at 32768 and
// -32769.
TEST(Wire, EncodeRefusesWhatTheWireCannotCarry) {
  struct Case {
    const char* what;
    Node node;
  } cases[] = {
      {"text with NUL", Node::str(std::string("a\0b", 3))},
      {"short above range", [] { Node n = Node::shrt(0); n.integer = 32768; return n; }()},
      {"short below range", [] { Node n = Node::shrt(0); n.integer = -32769; return n; }()},
  };
  for (const Case& c : cases) {
    std::string bytes = "keep";
    // A good node comes first, so the encoder meets the bad one with work already done and must
    // still leave bytes as it was.
    EXPECT_FALSE(wire::encode_chain({Node::str("ok"), c.node}, bytes)) << c.what;
    EXPECT_EQ(bytes, "keep") << c.what << ": nothing is appended on failure";
  }
}

TEST(Wire, MalformedChainsAreRefused) {
  // Also serves for text lengths, which have the same four-byte form.
  auto count = [](uint32_t n) { std::string s; wire::put_u32(s, n); return s; };
  // Each row breaks one rule. Counts and lengths are only claims until checked against the bytes
  // present: count(3) needs at least 6 bytes of type codes but only 2 follow. Explicit string
  // lengths keep the NULs that a plain literal would lose.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty input", ""},
      {"truncated count", std::string("\x01\x00\x00", 3)},
      {"count larger than the bytes can hold", count(3) + node_code(Type::Nil)},
      {"huge count", count(0xffffffffu) + node_code(Type::Nil)},
      {"truncated type code", count(1) + std::string("\x13", 1)},
      {"unknown type code", count(1) + std::string("\x39\x30", 2)},
      {"type code zero", count(1) + std::string("\x00\x00", 2)},
      {"truncated text length", count(1) + node_code(Type::Str) + std::string("\x01\x00", 2)},
      {"text longer than the bytes", count(1) + node_code(Type::Str) + count(5) + "abc"},
      {"text length near 4 GiB", count(1) + node_code(Type::Str) + count(0xfffffff0u) + "abc"},
      {"text holding NUL", count(1) + node_code(Type::Str) + count(3) + std::string("a\0b", 3)},
      {"truncated short", count(1) + node_code(Type::Short) + std::string("\x01", 1)},
      {"truncated long", count(1) + node_code(Type::Long) + std::string("\x01\x02\x03", 3)},
      {"truncated real", count(1) + node_code(Type::Real) + std::string("\x01\x02\x03\x04", 4)},
  };
  for (const Case& c : cases) {
    size_t pos = 0;
    Chain chain;
    std::string error;
    EXPECT_FALSE(wire::decode_chain(c.bytes, pos, chain, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(Wire, PayloadsRoundTrip) {
  int16_t request = 0, function = 0, status = 0, result = 0;
  Chain args, value;
  std::string name, error;

  ASSERT_TRUE(wire::parse_request(wire::subr_payload(28, sample_chain()), request, function,
                                  args, error)) << error;
  EXPECT_EQ(request, 102);
  EXPECT_EQ(function, 28);
  EXPECT_EQ(args, sample_chain());

  // args still holds the sample chain from the call before, so finding it empty afterwards shows
  // that the parser clears old content.
  ASSERT_TRUE(wire::parse_request(wire::request_payload(100), request, function, args, error));
  EXPECT_EQ(request, 100);
  EXPECT_TRUE(args.empty());

  ASSERT_TRUE(wire::parse_defun(wire::defun_payload(15, "kar_help"), function, name, error));
  EXPECT_EQ(function, 15);
  EXPECT_EQ(name, "kar_help");

  ASSERT_TRUE(wire::parse_status(wire::status_payload(-5001), status, error));
  EXPECT_EQ(status, -5001);

  ASSERT_TRUE(wire::parse_result(wire::result_payload(3, {}), result, value, error)) << error;
  EXPECT_EQ(result, 3);
  EXPECT_TRUE(value.empty());
  ASSERT_TRUE(wire::parse_result(wire::result_payload(1, {Node::str("X")}), result, value, error));
  EXPECT_EQ(value, Chain{Node::str("X")});
}

TEST(Wire, MalformedPayloadsAreRefused) {
  std::string chain0;
  // An empty chain is a valid ending, so the row with result code 2 can fail only because of its
  // code.
  wire::encode_chain({}, chain0);
  struct Case {
    const char* what;
    char parser;  // r request, d defun, s status, R result
    std::string payload;
  } cases[] = {
      {"empty request", 'r', ""},
      {"one-byte request", 'r', std::string("\x64", 1)},
      {"negative request code", 'r', wire::request_payload(-3)},
      {"load request with trailing bytes", 'r', wire::request_payload(100) + "x"},
      {"subr without function code", 'r', wire::request_payload(102)},
      {"subr without chain", 'r', wire::request_payload(102) + std::string("\x01\x00", 2)},
      {"subr with trailing bytes", 'r', wire::subr_payload(1, {}) + "z"},
      {"empty defun", 'd', ""},
      {"defun without name", 'd', wire::defun_payload(1, "")},
      {"defun name with NUL", 'd', wire::defun_payload(1, std::string("a\0b", 3))},
      {"empty status", 's', ""},
      {"status with trailing bytes", 's', wire::status_payload(5100) + "x"},
      {"empty result", 'R', ""},
      {"result without chain", 'R', std::string("\x01\x00", 2)},
      {"unknown result code", 'R', std::string("\x02\x00", 2) + chain0},
      {"result with trailing bytes", 'R', wire::result_payload(1, {}) + "x"},
  };
  for (const Case& c : cases) {
    int16_t a = 0, b = 0;
    Chain chain;
    std::string name, error;
    // Starts as true so that a row with a letter the switch does not know fails instead of passing
    // unseen.
    bool ok = true;
    switch (c.parser) {
      case 'r': ok = wire::parse_request(c.payload, a, b, chain, error); break;
      case 'd': ok = wire::parse_defun(c.payload, a, name, error); break;
      case 's': ok = wire::parse_status(c.payload, a, error); break;
      case 'R': ok = wire::parse_result(c.payload, a, chain, error); break;
    }
    EXPECT_FALSE(ok) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(Wire, FramesRoundTripOverASocket) {
  Pair p;
  ASSERT_GE(p.host, 0);
  Frame out{Kind::Request, wire::subr_payload(7, {Node::str("*.DWG")})};
  ASSERT_TRUE(wire::write_frame(p.host, out));
  // Both frames are in the stream before the first read, and a stream socket keeps no borders, so
  // only the length in the header separates them.
  ASSERT_TRUE(wire::write_frame(p.host, Frame{Kind::Close, ""}));
  Frame in;
  std::string error;
  ASSERT_EQ(wire::read_frame(p.app, in, error), ReadStatus::Ok) << error;
  EXPECT_EQ(in.kind, Kind::Request);
  EXPECT_EQ(in.payload, out.payload);
  ASSERT_EQ(wire::read_frame(p.app, in, error), ReadStatus::Ok) << error;
  EXPECT_EQ(in.kind, Kind::Close);
  EXPECT_TRUE(in.payload.empty());
  p.close_host();
  // End of input between two frames is Eof, a normal close; in the middle of a frame it is an
  // Error, as the malformed frames show.
  EXPECT_EQ(wire::read_frame(p.app, in, error), ReadStatus::Eof);
}

TEST(Wire, FrameHeaderBytes) {
  Pair p;
  ASSERT_TRUE(wire::write_frame(p.app, Frame{Kind::Print, "hi"}));
  char buf[16];
  // 4 + 2 + 2 = 8 bytes: the length field says 2, so it counts the payload without the header. The
  // larger buffer would reveal extra bytes.
  ASSERT_EQ(::read(p.host, buf, sizeof buf), 8);
  EXPECT_EQ(std::string(buf, 8), std::string("\x02\x00\x00\x00\x05\x00hi", 8));
}

TEST(Wire, MalformedFramesAreErrorsNeverHangs) {
  struct Case {
    const char* what;
    std::string bytes;  // sent, then the sender's end is closed
  } cases[] = {
      {"truncated header", std::string("\x02\x00\x00", 3)},
      {"header without kind", header(0, 1).substr(0, 5)},
      {"truncated payload", header(10, 1) + "abc"},
      {"announced payload and nothing", header(1000, 5)},
      {"oversized length", header(wire::kMaxPayload + 1, 1)},
      {"length near 4 GiB", header(0xffffffffu, 1) + "abc"},
      {"kind zero", header(0, 0)},
      {"unknown kind", header(0, 7)},
      {"unknown kind 0xffff", header(2, 0xffff) + "ab"},
  };
  for (const Case& c : cases) {
    Pair p;
    p.send_raw(c.bytes);
    // With the sender gone, a reader that wants more bytes meets the end of input instead of
    // waiting for ever.
    p.close_host();
    Frame in;
    std::string error;
    EXPECT_EQ(wire::read_frame(p.app, in, error), ReadStatus::Error) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(Wire, LargestPayloadPassesAndLargerIsNotWritten) {
  Pair p;
  Frame big{Kind::Print, std::string(wire::kMaxPayload, 'x')};
  // A write larger than the socket's buffer waits until the other end reads, so writing and
  // reading on one thread could block for good.
  std::thread writer([&] { EXPECT_TRUE(wire::write_frame(p.host, big)); });
  Frame in;
  std::string error;
  // EXPECT and not ASSERT: returning before join would destroy a running std::thread, which ends
  // the whole program.
  EXPECT_EQ(wire::read_frame(p.app, in, error), ReadStatus::Ok) << error;
  writer.join();
  EXPECT_EQ(in.payload.size(), wire::kMaxPayload);

  // The thread used big by reference, so it may change only after join. No reader runs now, so the
  // refusal must come before the payload is sent.
  big.payload.push_back('x');
  EXPECT_FALSE(wire::write_frame(p.host, big));
}

// Writing to a closed socket normally raises SIGPIPE, which ends the process by default; that the
// test gets its false at all is half of the check.
TEST(Wire, WriteToAClosedPeerFailsWithoutSignal) {
  Pair p;
  p.close_host();
  EXPECT_FALSE(wire::write_frame(p.app, Frame{Kind::Print, "lost"}));
}

}  // namespace
