/*
 * Checks kar_dir, which lists files matching a pattern, and kar_subdir, which lists the folders
 * inside a path. The first fixture fills two drives with files and folders of differing
 * attributes; its tests read lists through dir and subdir, and use call where nil is expected.
 * Names are expected as short DOS names in capitals, in alphabetical order. A second, smaller
 * fixture makes each allocation fail in turn, so its tests depend on the failure seams being
 * turned off between calls and at the end.
 */
#include "files/listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/machine.h"
#include "fixture_files.h"
#include "support/handler_calls.h"
#include "support/dos_fixture.h"

namespace {

using testing_support::call;
using testing_support::strs;
using testing_support::texts_of;
using Names = std::vector<std::string>;

/// C: holds ordinary, read-only, archive, hidden and system files, a name that needs an alias, a
/// leading-dot name, and folders plain, hidden, archive, read-only and with a long name.
class Listing : public testing_support::DosFixture {
 protected:
  void SetUp() override {
    DosFixture::SetUp();
    c_drive.write("readme.txt", "r");
    c_drive.write("NOEXT", "");
    c_drive.write("b.lsp", "");
    c_drive.write("Long File Name.txt", "");
    c_drive.write(".hidden", "");
    // write and mkdir return the host path, which is where the attribute is stored. 0x20 is
    // archive; 0x22 adds hidden and 0x24 adds system to it.
    files_tests::set_dos_attrib(c_drive.write("arc.txt", ""), 0x20);
    files_tests::set_dos_attrib(c_drive.write("plain.txt", ""), 0x00);
    files_tests::make_read_only(c_drive.write("ro.txt", ""));
    files_tests::set_dos_attrib(c_drive.write("hid.txt", ""), 0x22);
    files_tests::set_dos_attrib(c_drive.write("sys.txt", ""), 0x24);
    c_drive.write("SUB/ACAD.PGP", "");
    c_drive.mkdir("SUBA.DIR");
    c_drive.mkdir("Long Folder Name");
    // 0x10 marks a directory. The extra bits make these folders archive (0x30), hidden (0x12),
    // read-only (0x11), and archive with read-only (0x31).
    files_tests::set_dos_attrib(c_drive.mkdir("ARCDIR"), 0x30);
    files_tests::set_dos_attrib(c_drive.mkdir("HIDDIR"), 0x12);
    files_tests::set_dos_attrib(c_drive.mkdir("RODIR"), 0x11);
    files_tests::set_dos_attrib(c_drive.mkdir("ARCRODIR"), 0x31);
    // INNER is made before AGAIN, so a list in order of creation would differ from the expected
    // one.
    d_drive.mkdir("WORK/INNER");
    d_drive.mkdir("WORK/AGAIN");
  }
  Names dir(const wire::Chain& args) { return texts_of(call(kar_dir, args)); }
  Names subdir(const wire::Chain& args) { return texts_of(call(kar_subdir, args)); }
};

TEST_F(Listing, DirListsOrdinaryFilesOnly) {
  // The hidden, system and leading-dot files are missing here, while the read-only file and the
  // one without attributes are listed.
  const Names all = {"ARC.TXT",   "B.LSP",  "LONGFI~1.TXT", "NOEXT",
                     "PLAIN.TXT", "README.TXT", "RO.TXT"};
  EXPECT_EQ(dir({}), all);
  EXPECT_EQ(dir(strs({"*.*"})), all);
  EXPECT_EQ(dir(strs({"c:\\*.*"})), all);
  ASSERT_EQ(machine->change_dir("C:\\SUB"), 0);
  // Without an argument the current directory is listed; the pattern with a leading slash still
  // reaches the root from inside SUB.
  EXPECT_EQ(dir({}), Names{"ACAD.PGP"});
  EXPECT_EQ(dir(strs({"c:/*.*"})), all);
}

TEST_F(Listing, DirPatterns) {
  struct Case {
    std::string pattern;
    Names expected;  // empty: nil
  };
  // A pattern ending in a dot picks names without an extension. Drive D: exists but its root holds
  // just a folder, so it gives nil like the missing drive Q:.
  const Case cases[] = {
      {"*.txt", {"ARC.TXT", "LONGFI~1.TXT", "PLAIN.TXT", "README.TXT", "RO.TXT"}},
      {"*.TXT", {"ARC.TXT", "LONGFI~1.TXT", "PLAIN.TXT", "README.TXT", "RO.TXT"}},
      {"c:\\sub\\acad.pgp", {"ACAD.PGP"}},  // bare names, without drive or directory
      {"sub/*.*", {"ACAD.PGP"}},
      {"*.", {"NOEXT"}},
      {"?.lsp", {"B.LSP"}},
      {"longfi~1.*", {"LONGFI~1.TXT"}},
      {"hid.txt", {}},
      {"sub", {}},  // a folder is not a file
      {"*.xyz", {}},
      {"c:\\nosuch\\*.*", {}},
      {"q:*.*", {}},
      {"d:*.*", {}},
  };
  for (const Case& c : cases) {
    host::CallOutcome outcome = call(kar_dir, strs({c.pattern}));
    // An empty expectation is checked as nil itself, so that an empty list would not pass for it.
    if (c.expected.empty()) {
      EXPECT_TRUE(outcome.is_nil()) << "pattern=" << c.pattern;
    } else {
      EXPECT_EQ(texts_of(outcome), c.expected) << "pattern=" << c.pattern;
    }
  }
}

TEST_F(Listing, SubdirListsFoldersWhoseAttributeIsExactlyDirectory) {
  // ARCDIR (0x30), RODIR (0x11) and ARCRODIR (0x31) are left out on purpose, HIDDIR is hidden.
  const Names root = {"LONGFO~1", "SUB", "SUBA.DIR"};
  for (const char* arg : {"c:\\", "c:/", "", "\\", "C:\\SUB\\.."})
    EXPECT_EQ(subdir(strs({arg})), root) << "arg=" << arg;
  // No argument means the current directory, here the root, which has no ".." entry. Below the
  // root ".." is listed but "." is not, so SUB, which holds a single file, gives just "..".
  EXPECT_EQ(subdir({}), root);
  for (const char* arg : {"sub", "sub\\", "c:\\sub", "C:/SUB/", "suba.dir"})
    EXPECT_EQ(subdir(strs({arg})), Names{".."}) << "arg=" << arg;
  EXPECT_EQ(subdir(strs({"d:\\work"})), (Names{"..", "AGAIN", "INNER"}));
}

TEST_F(Listing, SubdirFollowsCurrentDirectories) {
  // Each drive keeps its own current directory. This changes D:'s while C: stays the current
  // drive, so "d:" lists WORK.
  ASSERT_EQ(machine->change_dir("D:\\WORK"), 0);
  EXPECT_EQ(subdir(strs({"d:"})), (Names{"..", "AGAIN", "INNER"}));
  ASSERT_EQ(machine->change_dir("C:\\SUB"), 0);
  EXPECT_EQ(subdir({}), Names{".."});
  EXPECT_EQ(subdir(strs({"c:"})), Names{".."});
  EXPECT_EQ(subdir(strs({".."})), (Names{"LONGFO~1", "SUB", "SUBA.DIR"}));
  // Drives count from 1 for A:, so 4 is D:, whose directory is still WORK from the first step.
  ASSERT_EQ(machine->change_drive(4), 0);
  EXPECT_EQ(subdir({}), (Names{"..", "AGAIN", "INNER"}));
}

TEST_F(Listing, SubdirFailuresGiveNil) {
  // The current directory is the root, so ".." has nowhere to go. The others are a file, missing
  // names and drives, a wildcard and a doubled slash.
  for (const char* arg : {"readme.txt", "nosuch", "..", "c:\\..", "q:", "q:sub", "*.*", "a//b"}) {
    EXPECT_TRUE(call(kar_subdir, strs({arg})).is_nil()) << "arg=" << arg;
  }
  // A folder without contents is no failure, as its ".." makes a list of one.
  EXPECT_EQ(subdir(strs({"d:\\work\\inner"})), Names{".."});
}

TEST_F(Listing, ArgumentsMustFitThePathBuffer) {
  // DOS cuts each part of a name to 8.3, so only the length decides between these.
  const Names all = {"ARC.TXT",   "B.LSP",  "LONGFI~1.TXT", "NOEXT",
                     "PLAIN.TXT", "README.TXT", "RO.TXT"};
  // 257 question marks and ".*" are 259 characters, which with the terminator fill 260 bytes. Cut
  // to 8.3 the pattern matches every base name.
  EXPECT_EQ(dir(strs({std::string(257, '?') + ".*"})), all);
  EXPECT_TRUE(call(kar_dir, strs({std::string(258, '?') + ".*"})).is_nil());
  // Eight X's are what a longer run of x is cut to, so the long paths below lead to this folder.
  c_drive.mkdir("XXXXXXXX/Y");
  EXPECT_EQ(subdir(strs({"c:\\xxxxxxxx"})), (Names{"..", "Y"}));
  // The full path and "\\*.*" must fit the 260-byte pattern buffer too.
  EXPECT_EQ(subdir(strs({"c:\\" + std::string(252, 'x')})), (Names{"..", "Y"}));
  // The prefix and 253 letters make 256 characters; four for the pattern and one for the
  // terminator bring it to 261, one too many. The case before needs exactly 260. With 257 letters
  // the argument alone is already too long.
  EXPECT_TRUE(call(kar_subdir, strs({"c:\\" + std::string(253, 'x')})).is_nil());
  EXPECT_TRUE(call(kar_subdir, strs({"c:\\" + std::string(257, 'x')})).is_nil());
}

TEST_F(Listing, BadArgumentListsGiveNil) {
  // Both handlers must refuse a number, a second argument, an explicit nil and a text of 260
  // characters. An explicit nil is thus not the same as no argument.
  const std::vector<wire::Chain> bad = {
      {wire::Node::shrt(1)}, strs({"*.*", "*.*"}), {wire::Node::of(wire::Type::Nil)},
      strs({std::string(260, '*')})};
  for (int (*handler)(resbuf*) : {kar_dir, kar_subdir}) {
    for (const wire::Chain& args : bad)
      EXPECT_TRUE(call(handler, args).is_nil()) << "arguments=" << args.size();
  }
}

/// Every allocation of the list, forced to fail in turn: nil, never a partial list, no leak.
class ListingShortOfMemory : public testing_support::DosFixture {
 protected:
  void SetUp() override {
    DosFixture::SetUp();
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) c_drive.write(name, "");
    for (const char* name : {"X", "Y"}) c_drive.mkdir(std::string("SUB/") + name);
  }
  // The seams outlive a test, so they are cleared here even if a check ended it early.
  void TearDown() override {
    host::fail_result_buffer(0);
    dos::fail_heap_block(0);
    DosFixture::TearDown();
  }
  // For three entries there are four result buffers but three text blocks, as the head node
  // carries no text. An unchanged buffer count after each failure shows that the entries built so
  // far were released.
  void check_every_failure(int (*handler)(resbuf*), const wire::Chain& args, const Names& full) {
    const long before = host::live_result_buffers();
    const int nodes = static_cast<int>(full.size()) + 1;  // the head node and one per entry
    for (int nth = 1; nth <= nodes; ++nth) {
      host::fail_result_buffer(nth);
      EXPECT_TRUE(call(handler, args).is_nil()) << "result buffer " << nth;
      host::fail_result_buffer(0);
      EXPECT_EQ(host::live_result_buffers(), before) << "result buffer " << nth;
    }
    for (int nth = 1; nth <= static_cast<int>(full.size()); ++nth) {
      dos::fail_heap_block(nth);
      EXPECT_TRUE(call(handler, args).is_nil()) << "string block " << nth;
      dos::fail_heap_block(0);
      EXPECT_EQ(host::live_result_buffers(), before) << "string block " << nth;
    }
    // Arming the seams just past the expected counts also proves those counts: one more allocation
    // in the handler would fail and turn this list into nil.
    host::fail_result_buffer(nodes + 1);  // one past the last allocation: nothing fails
    dos::fail_heap_block(static_cast<int>(full.size()) + 1);
    EXPECT_EQ(texts_of(call(handler, args)), full);
    EXPECT_EQ(host::live_result_buffers(), before);
  }
};

TEST_F(ListingShortOfMemory, Dir) {
  check_every_failure(kar_dir, {}, {"A.TXT", "B.TXT", "C.TXT"});
}

TEST_F(ListingShortOfMemory, Subdir) {
  // ".." is an entry like the others, with its own node and block, so this list has three entries
  // too.
  check_every_failure(kar_subdir, strs({"sub"}), {"..", "X", "Y"});
}

}  // namespace
