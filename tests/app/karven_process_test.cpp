// The real karven process driven request by request over the real link; C: is a temporary
// folder. The test plays the host.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "host/ads.h"
#include "support/karven_process.h"
#include "support/temp_dir.h"

namespace {

using testing_support::KarvenProcess;
using testing_support::Reply;
using wire::Chain;
using wire::Kind;
using wire::Node;
using wire::Type;

// The position of a name is its function code: kar_about is 0, kar_help 15, kar_win 28. The load
// and help tests both index by it, so a new function shifts the codes behind it and the numbers
// written out in the tests.
const char* const kNames[] = {
    "kar_about",    "kar_attrib",   "kar_beep",    "kar_chdir",  "kar_copy",    "kar_date",
    "kar_delete",   "kar_dir",      "kar_diskfree", "kar_drive", "kar_drives",  "kar_file",
    "kar_find",     "kar_fullpath", "kar_getini",  "kar_help",   "kar_makepath", "kar_mkdir",
    "kar_pwdir",    "kar_rename",   "kar_rmdir",   "kar_search", "kar_setini",  "kar_splitpath",
    "kar_subdir",   "kar_time",     "kar_touch",   "kar_ver",    "kar_win"};

// One element for each print message, so the tests pin how the banner is divided as well as its
// words.
const std::vector<std::string> kLoadBanner = {
    "\n", "\nKARVEN Release 2_c1",
    "\nCopyright (C) 1994-2026 Karven Example Software (a fictional maker)", "\n"};

const std::string kBadLinkMessage = "KARVEN Message: KARVEN: bad status from ads_link() = -5004\n";

// Starts a fresh process and a fresh C: folder for each test, so nothing that one test loads or
// breaks reaches the next.
class KarvenProcessTest : public ::testing::Test {
 protected:
  // The process speaks first, with an empty result before any request. It has to be read here, or
  // the first reply() in a test would return this greeting instead of its own answer.
  void SetUp() override {
    ASSERT_TRUE(karven.started()) << karven.start_error();
    Reply first = karven.reply();
    ASSERT_TRUE(first.ok) << first.error << "\nstderr: " << karven.stderr_text();
    ASSERT_EQ(first.result_code, RSRSLT);
    ASSERT_TRUE(first.value.empty());
    ASSERT_TRUE(first.prints.empty());
  }
  Reply load() {
    karven.send(Kind::Request, wire::request_payload(RQXLOAD));
    return karven.reply();
  }
  Reply call(int16_t code, const Chain& args = {}) {
    karven.call(code, args);
    return karven.reply();
  }
  // Waits for the exit before comparing stderr, so the text is complete; the match is exact, so
  // any further output fails too.
  void expect_link_failure() {
    EXPECT_EQ(karven.wait_exit(), 1);
    EXPECT_EQ(karven.stderr_text(), kBadLinkMessage);
  }

  // Declared before the process because the initializer of `karven` uses its path. Members are
  // destroyed in reverse order, so the folder also outlives the process object.
  testing_support::ScopedTempDir drive_c;
  KarvenProcess karven{{"KARVEN_DRIVE_C=" + drive_c.path(), "KARVEN_SPEAKER=off"}};
};

TEST_F(KarvenProcessTest, LoadDefinesTheTableInOrderAndPrintsTheBanner) {
  Reply r = load();
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.result_code, RSRSLT);
  ASSERT_EQ(r.defuns.size(), 29u);
  for (int i = 0; i < 29; ++i) {
    EXPECT_EQ(r.defuns[i].first, i);
    EXPECT_EQ(r.defuns[i].second, kNames[i]) << "code " << i;
  }
  EXPECT_EQ(r.prints, kLoadBanner);
  EXPECT_TRUE(r.value.empty());

  // Loading again in the same process must repeat the whole exchange, which shows that no "already
  // loaded" state cuts it short.
  Reply again = load();
  ASSERT_TRUE(again.ok) << again.error;
  EXPECT_EQ(again.defuns.size(), 29u) << "a second load defines everything again";
  EXPECT_EQ(again.prints, kLoadBanner) << "and prints the banner again";
}

TEST_F(KarvenProcessTest, HelpPrintsExactly31Texts) {
  ASSERT_TRUE(load().ok);
  Reply r = call(15);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.result_code, RSRSLT);
  EXPECT_EQ(r.value, Chain{Node::of(Type::Nil)});
  // Two heading texts and 29 function lines make 31, so the line for code i is print i + 2:
  // kar_help, code 15, is print 17.
  ASSERT_EQ(r.prints.size(), 31u);
  EXPECT_EQ(r.prints[0], "\nKARVEN Release 2_c1");
  EXPECT_EQ(r.prints[1], "\n");
  EXPECT_EQ(r.prints[2], "  kar_about\t\tDisplays information about KARVEN\n");
  EXPECT_EQ(r.prints[17], "  kar_help\t\tDisplays a listing of KARVEN functions\n");
  EXPECT_EQ(r.prints[30], "  kar_win\t\tReturns the currently running operating system\n");
  // rfind with start position 0 can match only at the beginning, which makes this a prefix test
  // that leaves the descriptions open.
  for (int i = 0; i < 29; ++i)
    EXPECT_EQ(r.prints[i + 2].rfind(std::string("  ") + kNames[i] + "\t\t", 0), 0u) << kNames[i];
}

// No load comes first here: a function can be called by its code without its definition having
// been sent.
TEST_F(KarvenProcessTest, AboutIgnoresItsArguments) {
  Reply plain = call(0);
  Reply with_args = call(0, {Node::shrt(1), Node::str("two")});
  ASSERT_TRUE(plain.ok && with_args.ok);
  EXPECT_EQ(plain.prints.size(), 6u);
  EXPECT_EQ(plain.prints, with_args.prints);
  EXPECT_EQ(with_args.value, Chain{Node::of(Type::Nil)});
  EXPECT_EQ(with_args.result_code, RSRSLT);
}

TEST_F(KarvenProcessTest, CodesOutsideTheTableAreErrorsAndRunNothing) {
  // 28 is the last valid code and 29 the first beyond the table; the loop adds the negative side
  // and both ends of int16_t.
  Reply last_row = call(28);
  ASSERT_TRUE(last_row.ok) << last_row.error;
  EXPECT_EQ(last_row.result_code, RSRSLT);
  // A nil answer still arrives as a node, so an empty value means that no handler set one.
  EXPECT_EQ(last_row.value.empty(), false) << "kar_win ran and set a value";
  for (int16_t code : {int16_t{29}, int16_t{-1}, int16_t{-32768}, int16_t{32767}}) {
    Reply r = call(code, {Node::str("x")});
    ASSERT_TRUE(r.ok) << "code " << code << ": " << r.error;
    EXPECT_EQ(r.result_code, RSERR) << "code " << code;
    EXPECT_TRUE(r.value.empty()) << "code " << code;
    EXPECT_TRUE(r.prints.empty()) << "code " << code;
  }
}

TEST_F(KarvenProcessTest, OtherRequestsAreAnsweredAndChangeNothing) {
  // These codes are unknown or need no work, yet are not negative; a negative request breaks the
  // link instead, as the garbage cases show.
  for (int16_t request : {int16_t{RQXUNLD}, int16_t{0}, int16_t{55}, int16_t{32767}}) {
    karven.send(Kind::Request, wire::request_payload(request));
    Reply r = karven.reply();
    ASSERT_TRUE(r.ok) << "request " << request << ": " << r.error;
    EXPECT_EQ(r.result_code, RSRSLT) << "request " << request;
    EXPECT_TRUE(r.value.empty() && r.prints.empty() && r.defuns.empty()) << "request " << request;
  }
  Reply after = call(15);
  EXPECT_EQ(after.prints.size(), 31u);
}

TEST_F(KarvenProcessTest, ARefusedDefinitionFailsTheLoadWithoutBanner) {
  karven.send(Kind::Request, wire::request_payload(RQXLOAD));
  // Definition 5 is the one refused. Six definitions arrive, codes 0 to 5, so the process stops at
  // the refusal and sends neither the other 23 nor the banner.
  Reply r = karven.reply(RTNORM, 5);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.result_code, RSERR);
  EXPECT_EQ(r.defuns.size(), 6u);
  EXPECT_TRUE(r.prints.empty());
  EXPECT_EQ(load().result_code, RSRSLT) << "the next load is served in full";
}

TEST_F(KarvenProcessTest, CloseEndsQuietlyWithStatus0) {
  ASSERT_TRUE(load().ok);
  // The Close frame is what separates a normal end from a lost link: without it, the same
  // disconnection gives status 1 and a message.
  karven.send(Kind::Close, "");
  EXPECT_EQ(karven.wait_exit(), 0);
  EXPECT_EQ(karven.stderr_text(), "");
  EXPECT_EQ(karven.stdout_text(), "");
}

TEST_F(KarvenProcessTest, ABrokenLinkIsFatal) {
  ASSERT_TRUE(load().ok);
  karven.close_link();
  expect_link_failure();
  EXPECT_EQ(karven.stdout_text(), "");
}

TEST_F(KarvenProcessTest, AHostThatDiesWhileADefinitionWaitsIsFatal) {
  karven.send(Kind::Request, wire::request_payload(RQXLOAD));
  wire::Frame f;
  std::string error;
  // Takes the single frame instead of using reply(), which would go on answering definitions. The
  // process is thus left waiting for its DefunReply when the link goes.
  ASSERT_EQ(karven.receive(f, error), wire::ReadStatus::Ok) << error;
  EXPECT_EQ(f.kind, Kind::Defun);
  karven.close_link();
  expect_link_failure();
}

// Builds the length and kind that precede a payload. The length is the caller's claim, so a case
// can announce more bytes than it sends.
std::string header(uint32_t length, uint16_t kind) {
  std::string out;
  wire::put_u32(out, length);
  wire::put_u16(out, kind);
  return out;
}

// Here the length is true, so a case built with it must be rejected for its kind or its payload,
// not for its framing.
std::string frame(Kind kind, std::string_view payload) {
  return header(uint32_t(payload.size()), uint16_t(kind)) + std::string(payload);
}

// `what` is shown in failures and also becomes the test name, so it must stay unique once its
// punctuation is replaced by underscores.
struct GarbageCase {
  const char* what;
  std::string bytes;
  bool then_close;  // a truncated frame can only be known as such at the end of the link
};

// GoogleTest finds this by argument-dependent lookup and prints the description instead of the raw
// bytes of the struct.
void PrintTo(const GarbageCase& c, std::ostream* os) { *os << c.what; }

class KarvenGarbageTest : public ::testing::TestWithParam<GarbageCase> {};

TEST_P(KarvenGarbageTest, EndsWithTheFatalMessageNeverHangs) {
  const GarbageCase& c = GetParam();
  testing_support::ScopedTempDir drive_c;
  KarvenProcess karven({"KARVEN_DRIVE_C=" + drive_c.path(), "KARVEN_SPEAKER=off"});
  ASSERT_TRUE(karven.started()) << karven.start_error();
  // The greeting is read first, so the process is known to be serving before the bad bytes reach
  // it.
  ASSERT_TRUE(karven.reply().ok);
  karven.send_raw(c.bytes);
  // In the other cases the link stays open, so the process must give up on the bytes it already
  // has; waiting for more would hang.
  if (c.then_close) karven.close_link();
  EXPECT_EQ(karven.wait_exit(), 1) << c.what;
  EXPECT_EQ(karven.stderr_text(), kBadLinkMessage) << c.what;
}

// A call of function 7 that announces 0x7fffffff nodes but carries only one nil, so the count must
// be checked against the bytes present.
std::string lying_chain() {
  std::string p = wire::request_payload(RQSUBR);
  wire::put_u16(p, 7);
  wire::put_u32(p, 0x7fffffff);
  wire::put_u16(p, RTNIL);
  return p;
}

// The cases go from the frame header through the kind to the payload. "truncated header" gives its
// length explicitly because a plain literal would end at its first NUL.
INSTANTIATE_TEST_SUITE_P(
    Frames, KarvenGarbageTest,
    ::testing::Values(
        GarbageCase{"truncated header", std::string("\x02\x00\x00", 3), true},
        GarbageCase{"truncated payload", header(10, 1) + "abc", true},
        GarbageCase{"oversized length", header(0xffffffffu, 1), false},
        GarbageCase{"just over the limit", header(wire::kMaxPayload + 1, 1), false},
        GarbageCase{"unknown kind", header(0, 77), false},
        GarbageCase{"application kind from the host", frame(Kind::Print, "hi"), false},
        GarbageCase{"defun reply unasked", frame(Kind::DefunReply, wire::status_payload(5100)), false},
        GarbageCase{"close with payload", frame(Kind::Close, "x"), false},
        GarbageCase{"empty request", frame(Kind::Request, ""), false},
        GarbageCase{"negative request", frame(Kind::Request, wire::request_payload(-3)), false},
        GarbageCase{"request with trailing bytes", frame(Kind::Request, wire::request_payload(101) + "zz"), false},
        GarbageCase{"subr with truncated function code", frame(Kind::Request, wire::request_payload(RQSUBR) + "\x07"), false},
        GarbageCase{"node count beyond the bytes", frame(Kind::Request, lying_chain()), false},
        GarbageCase{"unknown type code", frame(Kind::Request, [] {
                      std::string p = wire::subr_payload(7, {Node::of(Type::T)});
                      // The payload ends in the two-byte type code of its only node; changing the
                      // first of those bytes leaves the lengths true and only the type wrong.
                      p[p.size() - 2] = 0x01;
                      return p;
                    }()), false},
        GarbageCase{"text with NUL", frame(Kind::Request, [] {
                      std::string p = wire::subr_payload(7, {Node::str("A.B")});
                      // The text ends the payload, so this byte is the dot of "A.B"; the stated
                      // length still holds, with a NUL inside the text.
                      p[p.size() - 2] = '\0';
                      return p;
                    }()), false}),
    [](const ::testing::TestParamInfo<GarbageCase>& param_info) {
      // Test names may hold only letters, digits and underscores: "truncated header" becomes
      // truncated_header.
      std::string name;
      for (const char* p = param_info.param.what; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

TEST(KarvenStart, ByHandItSaysHowToStartItAndExits1) {
  KarvenProcess karven({}, KarvenProcess::Link::None);
  ASSERT_TRUE(karven.started()) << karven.start_error();
  EXPECT_EQ(karven.wait_exit(), 1);
  EXPECT_EQ(karven.stderr_text(),
            "karven: this is a KARVEN application; start it from karlisp: (xload \"karven\")\n");
}

// Built without the fixture, whose SetUp expects a greeting that this process does not send.
TEST(KarvenStart, ABadDriveTableIsOneLineAndExit1) {
  KarvenProcess karven({"KARVEN_DRIVE_C=/nonexistent/karven-test-folder"});
  ASSERT_TRUE(karven.started()) << karven.start_error();
  wire::Frame f;
  std::string error;
  EXPECT_EQ(karven.receive(f, error), wire::ReadStatus::Eof) << "nothing is served";
  EXPECT_EQ(karven.wait_exit(), 1);
  std::string err = karven.stderr_text();
  // Only the prefix is fixed; the newline count then holds the whole message to one line.
  EXPECT_EQ(err.rfind("karven: bad drive table: ", 0), 0u) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

}  // namespace
