// In-process handler calls: arguments, values, printed text.
#include <gtest/gtest.h>

#include "host/ads.h"
#include "host/test_host.h"

namespace {

using wire::Chain;
using wire::Node;
using wire::Type;

// Echoes its argument list back as a list, after printing the types it saw.
int echo_args(resbuf* args) {
  // Each type is printed with a trailing blank, so six arguments give six numbers and the expected
  // text ends in a blank.
  for (resbuf* rb = args; rb; rb = rb->rbnext) ads_printf("%d ", rb->restype);
  ads_retlist(args);
  return RTNORM;
}

TEST(CallHandler, ArgumentsArriveAsResultBuffers) {
  Chain args{Node::str("*.DWG"), Node::shrt(-5), Node::lng(100000), Node::rl(0.25),
             Node::of(Type::Nil), Node::of(Type::T)};
  host::CallOutcome out = host::call_handler(echo_args, args);
  EXPECT_EQ(out.status, RTNORM);
  EXPECT_EQ(out.value_calls, 1);
  EXPECT_EQ(out.printed, "5005 5003 5010 5001 5019 5021 ");
  // The returned list is bracketed: the six argument nodes come back as eight, with ListBegin in
  // front and ListEnd behind.
  Chain expected = args;
  expected.insert(expected.begin(), Node::of(Type::ListBegin));
  expected.push_back(Node::of(Type::ListEnd));
  EXPECT_EQ(out.value, expected);
}

int ret_str(resbuf*) { return ads_retstr("C:\\ACAD"); }
int ret_null_str(resbuf*) { ads_retstr(nullptr); return RTNORM; }
int ret_nil_list(resbuf*) { ads_retlist(nullptr); return RTNORM; }
int ret_t(resbuf*) { ads_rett(); return RTNORM; }
int ret_nil(resbuf*) { ads_retnil(); return RTNORM; }
int ret_int(resbuf*) { ads_retint(-7); return RTNORM; }
int ret_real(resbuf*) { ads_retreal(1.5); return RTNORM; }
int ret_void(resbuf*) { ads_retvoid(); return RTNORM; }
// No value is set here, which the outcome shows as an empty chain and zero value calls. That
// differs from ret_nil, which gives one Nil node and one call.
int ret_nothing(resbuf*) { return RTERROR; }
// The second value replaces the first, yet both are counted: the value is "last" and the count 2.
int ret_twice(resbuf*) { ads_rett(); ads_retstr("last"); return RTNORM; }
int ret_built_list(resbuf*) {
  // The closing 0 ends the variable argument list and adds no node.
  resbuf* list = ads_buildlist(RTSTR, "A", RTSTR, "B", 0);
  ads_retlist(list);
  // The handler still owns the list it returned and releases it here. The value is compared after
  // this, so it must not depend on these nodes.
  ads_relrb(list);
  return RTNORM;
}

TEST(CallHandler, TheLastValueSetIsTheValue) {
  struct Case {
    const char* what;
    int (*handler)(resbuf*);
    Chain value;
    int calls;
  } cases[] = {
      {"string", ret_str, {Node::str("C:\\ACAD")}, 1},
      {"null string", ret_null_str, {Node::of(Type::Nil)}, 1},
      {"list of null", ret_nil_list, {Node::of(Type::Nil)}, 1},
      {"T", ret_t, {Node::of(Type::T)}, 1},
      {"nil", ret_nil, {Node::of(Type::Nil)}, 1},
      {"int", ret_int, {Node::shrt(-7)}, 1},
      {"real", ret_real, {Node::rl(1.5)}, 1},
      {"void", ret_void, {Node::of(Type::Void)}, 1},
      {"nothing", ret_nothing, {}, 0},
      {"twice", ret_twice, {Node::str("last")}, 2},
      {"built list", ret_built_list,
       {Node::of(Type::ListBegin), Node::str("A"), Node::str("B"), Node::of(Type::ListEnd)}, 1},
  };
  // Taken before the first handler runs, so a node left behind by any case, ret_built_list above
  // all, shows up in the comparison at the end.
  long live = host::live_result_buffers();
  for (const Case& c : cases) {
    host::CallOutcome out = host::call_handler(c.handler, {});
    EXPECT_EQ(out.value, c.value) << c.what;
    EXPECT_EQ(out.value_calls, c.calls) << c.what;
    EXPECT_TRUE(out.printed.empty()) << c.what;
  }
  EXPECT_TRUE(host::call_handler(ret_nil, {Node::str("x")}).is_nil());
  EXPECT_EQ(host::live_result_buffers(), live);
}

int ret_bad_list(resbuf*) {
  resbuf* rb = ads_newrb(1234);
  // The status goes out as printed text because the handler itself returns RTNORM; the test can
  // then check both the nil value and the refusal.
  int status = ads_retlist(rb);
  ads_relrb(rb);
  ads_printf("%d", status);
  return RTNORM;
}

TEST(CallHandler, ListOfAnUnknownTypeIsNil) {
  host::CallOutcome out = host::call_handler(ret_bad_list, {});
  EXPECT_TRUE(out.is_nil());
  EXPECT_EQ(out.printed, "-5001");
}

TEST(CallHandler, ArgumentListIsCurrentUntilTheNextCall) {
  host::call_handler(ret_nil, {Node::str("FIRST")});
  ASSERT_NE(ads_getargs(), nullptr);
  EXPECT_STREQ(ads_getargs()->resval.rstring, "FIRST");
  // A call without arguments replaces the earlier list with a null pointer, not with an empty
  // node.
  host::call_handler(ret_nil, {});
  EXPECT_EQ(ads_getargs(), nullptr);
}

}  // namespace
