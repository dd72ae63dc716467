/*
 * Checks that the path text helpers change only the bytes they should, in place or into a buffer
 * of given size.
 */
#include "paths/text_ops.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextOps, NormaliseSlashesTouchesOnlySlashes) {
  char text[] = "c:/acad//x.lsp\\y/";
  paths::normalize_slashes(text);
  EXPECT_STREQ(text, "c:\\acad\\\\x.lsp\\y\\");
}

TEST(TextOps, UpperCasingIsAsciiOnly) {
  // Bytes from 0x80 up stay as they are: no code page is consulted.
  char text[] = "az AZ 09 {`@[ \x84\xe4\xf6\xff";
  paths::upper_ascii(text);
  EXPECT_STREQ(text, "AZ AZ 09 {`@[ \x84\xe4\xf6\xff");
}

TEST(TextOps, CopyUpperRefusesWhatTheBufferDoesNotHold) {
  char buf[8];
  EXPECT_TRUE(paths::copy_upper("abcdefg", buf, sizeof buf));
  EXPECT_STREQ(buf, "ABCDEFG");
  // Eight bytes take seven letters and the terminator; an eighth letter is refused and the buffer
  // emptied, not left with a truncated name.
  EXPECT_FALSE(paths::copy_upper("abcdefgh", buf, sizeof buf));
  EXPECT_STREQ(buf, "");
  EXPECT_TRUE(paths::copy_upper("", buf, sizeof buf));
  EXPECT_STREQ(buf, "");
}

}  // namespace
