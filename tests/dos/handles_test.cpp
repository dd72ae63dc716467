// File handles: open, create, read, write, close, and the date and time of an open file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dos/machine.h"
#include "support/dos_fixture.h"

namespace {

using testing_support::DosFixture;

// Drives files through DOS handles and checks the outcome on the host side. Tests open or create a
// path to get a number, pass it to read, write and the file-time calls, and end with close, which
// is also where a written file gets its date. Calls return 0 or a DOS error such as 5 for access
// denied or 6 for a bad handle, and put byte counts in an output argument. Helpers wrap whole-file
// transfers and set the machine's own clock, while c_drive looks at the same files directly.
class HandlesTest : public DosFixture {
 protected:
  /// Writes `text` to `path` through a created handle. Status of the first failing step.
  int write_file(const char* path, const std::string& text, unsigned attrib = 0) {
    int h = -1;
    unsigned done = 0;
    if (const int s = machine->create(path, attrib, h)) return s;
    if (const int s = machine->write(h, text.data(), static_cast<unsigned>(text.size()), done)) {
      return s;
    }
    // A write can report success and still take fewer bytes than asked; that becomes -1, which no
    // DOS status uses.
    return done == text.size() ? machine->close(h) : -1;
  }

  /// The whole content of `path` read through a handle, or "(status N)".
  std::string read_file(const char* path) {
    int h = -1;
    // The status is returned as text so that a failed comparison shows it in place of the content.
    if (const int s = machine->open(path, 0, h)) return "(status " + std::to_string(s) + ")";
    std::string out;
    char buf[1000];
    unsigned done = 0;
    while (machine->read(h, buf, sizeof buf, done) == 0 && done > 0) out.append(buf, done);
    machine->close(h);
    return out;
  }

  /// Local last-write time of host file `host` as y-m-d h:m:s.
  static std::string mtime_text(const std::string& host) {
    struct stat st {};
    if (stat(host.c_str(), &st) != 0) return "(missing)";
    // The conversion is to local time, which is how the dates and times in these tests are meant.
    tm t{};
    localtime_r(&st.st_mtime, &t);
    char buf[32];
    strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &t);
    return buf;
  }

  void set_clock(int year, int month, int day, int hour, int minute, int second) {
    dos::Date d;
    d.year = static_cast<uint16_t>(year);
    d.month = static_cast<uint8_t>(month);
    d.day = static_cast<uint8_t>(day);
    dos::Time t;
    t.hour = static_cast<uint8_t>(hour);
    t.minute = static_cast<uint8_t>(minute);
    t.second = static_cast<uint8_t>(second);
    // These set the machine's clock, not the host's. ASSERT needs a function returning void, and a
    // failure leaves only this helper.
    ASSERT_EQ(machine->set_date(d), 0);
    ASSERT_EQ(machine->set_time(t), 0);
  }
};

TEST_F(HandlesTest, RoundTripAcrossBlockBoundaries) {
  // The sizes are a single byte, exactly 4096, one byte more, and a length above 65535 that a
  // 16-bit count could not hold.
  for (size_t size : {size_t{1}, size_t{4096}, size_t{4097}, size_t{70000}}) {
    std::string text(size, 'x');
    // The alphabet does not divide 4096 evenly: the byte at offset 4096 is 'o' (4096 % 26 is 14),
    // not 'a'. A block written twice or in the wrong place therefore shows up in the comparison.
    for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 26);
    ASSERT_EQ(write_file("c:/data.bin", text), 0) << "size=" << size;
    EXPECT_EQ(c_drive.read("DATA.BIN"), text) << "size=" << size;
    EXPECT_EQ(read_file("C:\\DATA.BIN"), text) << "size=" << size;
  }
}

TEST_F(HandlesTest, OpenNeverTruncatesAndModesAreKept) {
  c_drive.write("Notes.txt", "hello");
  int h = -1;
  unsigned done = 0;
  // Mode 0 is for reading, 1 for writing and 2 for both.
  ASSERT_EQ(machine->open("C:\\NOTES.TXT", 1, h), 0);
  EXPECT_GE(h, 5);  // 0 to 4 are DOS's standard devices
  char buf[4];
  EXPECT_EQ(machine->read(h, buf, sizeof buf, done), 5);  // write-only handle
  // The position starts at 0 and nothing is cut, so two bytes replace "he" and the rest of "hello"
  // remains.
  ASSERT_EQ(machine->write(h, "XY", 2, done), 0);
  EXPECT_EQ(done, 2u);
  ASSERT_EQ(machine->close(h), 0);
  EXPECT_EQ(c_drive.read("Notes.txt"), "XYllo");  // the host name stays

  ASSERT_EQ(machine->open("C:\\NOTES.TXT", 0, h), 0);
  EXPECT_EQ(machine->write(h, "Z", 1, done), 5);  // read-only handle
  ASSERT_EQ(machine->close(h), 0);
  EXPECT_EQ(machine->close(h), 6);  // closed twice
  EXPECT_EQ(c_drive.read("Notes.txt"), "XYllo");
}

TEST_F(HandlesTest, ErrorsOfOpenAndCreate) {
  c_drive.mkdir("SUB");
  int h = -1;
  // 2 means the file is missing from an existing folder, 3 that the folder itself is missing, and
  // 5 that the path names a folder.
  EXPECT_EQ(machine->open("C:\\MISSING.TXT", 0, h), 2);
  EXPECT_EQ(machine->open("C:\\NODIR\\A.TXT", 0, h), 3);
  EXPECT_EQ(machine->open("C:\\SUB", 0, h), 5);
  EXPECT_EQ(machine->open("C:\\", 0, h), 5);
  EXPECT_EQ(machine->create("C:\\SUB", 0, h), 5);
  EXPECT_EQ(machine->create("C:\\NODIR\\A.TXT", 0, h), 3);
  unsigned done = 0;
  char c = 0;
  EXPECT_EQ(machine->read(99, &c, 1, done), 6);
  // Number 4 lies below the first number given to files, and it is refused just like one that was
  // never opened.
  EXPECT_EQ(machine->write(4, &c, 1, done), 6);
}

TEST_F(HandlesTest, ReadOnlyFileIsRefusedForWritingEvenAsRoot) {
  const std::string host = c_drive.write("RO.TXT", "keep");
  // The host lets root write to a file of mode 0444, so the refusals below cannot rely on the
  // host's open failing. The machine has to look at the permission bits itself.
  ASSERT_EQ(chmod(host.c_str(), 0444), 0);
  int h = -1;
  EXPECT_EQ(machine->open("C:\\RO.TXT", 1, h), 5);
  EXPECT_EQ(machine->open("C:\\RO.TXT", 2, h), 5);
  EXPECT_EQ(machine->create("C:\\RO.TXT", 0, h), 5);
  ASSERT_EQ(machine->open("C:\\RO.TXT", 0, h), 0);
  EXPECT_EQ(machine->close(h), 0);
  EXPECT_EQ(c_drive.read("RO.TXT"), "keep");
}

TEST_F(HandlesTest, CreateEmptiesAndGivesTheAttributes) {
  c_drive.write("OLD.TXT", "a long old content");
  // The new text is shorter than the old one, so any tail left behind would be seen.
  ASSERT_EQ(write_file("C:\\OLD.TXT", "new"), 0);
  EXPECT_EQ(c_drive.read("OLD.TXT"), "new");

  // A file created read-only is written through its handle, and refused afterwards.
  ASSERT_EQ(write_file("C:\\MADE.TXT", "data", dos::kAttrReadOnly), 0);
  EXPECT_EQ(c_drive.read("MADE.TXT"), "data");
  unsigned attrib = 0;
  ASSERT_EQ(machine->get_attributes("C:\\MADE.TXT", attrib), 0);
  EXPECT_EQ(attrib, unsigned{dos::kAttrReadOnly | dos::kAttrArchive});
  int h = -1;
  EXPECT_EQ(machine->open("C:\\MADE.TXT", 1, h), 5);
}

TEST_F(HandlesTest, FileOpenThroughAHandleIsNotEmptied) {
  c_drive.write("SELF.TXT", "content");
  int src = -1;
  int dst = -1;
  ASSERT_EQ(machine->open("C:\\SELF.TXT", 0, src), 0);
  // Creating would empty the file while it is still being read through src. The refusal lasts only
  // as long as that handle is open: the same call succeeds after the close and does empty the
  // file.
  EXPECT_EQ(machine->create("C:\\SELF.TXT", 0, dst), 5);  // a copy onto itself
  ASSERT_EQ(machine->close(src), 0);
  EXPECT_EQ(c_drive.read("SELF.TXT"), "content");
  ASSERT_EQ(machine->create("C:\\SELF.TXT", 0, dst), 0);
  ASSERT_EQ(machine->close(dst), 0);
  EXPECT_EQ(c_drive.read("SELF.TXT"), "");
}

TEST_F(HandlesTest, FifoIsNoFileAndNeverBlocks) {
  ASSERT_EQ(mkfifo((c_drive / "PIPE").c_str(), 0666), 0);
  alarm(20);  // a blocking open would hang the test: end it instead
  int h = -1;
  EXPECT_NE(machine->open("C:\\PIPE", 0, h), 0);
  EXPECT_NE(machine->open("C:\\PIPE", 1, h), 0);
  EXPECT_NE(machine->open("C:\\PIPE", 2, h), 0);
  EXPECT_NE(machine->create("C:\\PIPE", 0, h), 0);
  // Cancels the pending signal, which would otherwise end the process during some later test.
  alarm(0);
  struct stat st {};
  ASSERT_EQ(lstat((c_drive / "PIPE").c_str(), &st), 0);
  // Create must not have replaced the pipe with an ordinary file either.
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(HandlesTest, CloseStampsTheVirtualClock) {
  set_clock(1995, 5, 6, 10, 20, 30);
  ASSERT_EQ(write_file("C:\\STAMP.TXT", "x"), 0);
  // The first 16 characters run up to the minutes, so seconds are left out of the comparison.
  EXPECT_EQ(mtime_text(c_drive / "STAMP.TXT").substr(0, 16), "1995-05-06 10:20");
  // Opened and closed without a write, a file keeps its time.
  set_clock(1999, 1, 2, 3, 4, 5);
  int h = -1;
  // Mode 2 allows writing, but no write follows. The right to write alone must not bring in the
  // 1999 date.
  ASSERT_EQ(machine->open("C:\\STAMP.TXT", 2, h), 0);
  ASSERT_EQ(machine->close(h), 0);
  EXPECT_EQ(mtime_text(c_drive / "STAMP.TXT").substr(0, 16), "1995-05-06 10:20");
}

TEST_F(HandlesTest, TimeSetThroughTheHandleWinsOverLaterWrites) {
  c_drive.write("T.TXT", "abc");
  // The date packs years since 1980 above four bits of month and five of day: 5120 + 256 + 17 =
  // 5393. The time packs hours, minutes and seconds in steps of two: 18432 + 1312 + 13 = 19757. An
  // even second survives the halving, so the full text can be compared after the close.
  const uint16_t date = ((1990 - 1980) << 9) | (8 << 5) | 17;  // 1990-08-17
  const uint16_t time = (9 << 11) | (41 << 5) | (26 / 2);      // 09:41:26
  int h = -1;
  unsigned done = 0;
  ASSERT_EQ(machine->open("C:\\T.TXT", 1, h), 0);
  ASSERT_EQ(machine->set_file_time(h, date, time), 0);
  // Without the explicit time, this write would make close stamp the clock's time.
  ASSERT_EQ(machine->write(h, "more", 4, done), 0);
  uint16_t d = 0, t = 0;
  ASSERT_EQ(machine->get_file_time(h, d, t), 0);
  EXPECT_EQ(d, date);
  EXPECT_EQ(t, time);
  ASSERT_EQ(machine->close(h), 0);
  EXPECT_EQ(mtime_text(c_drive / "T.TXT"), "1990-08-17 09:41:26");

  // A new handle has no time set on it, so the values now come from the file itself.
  ASSERT_EQ(machine->open("C:\\T.TXT", 0, h), 0);
  ASSERT_EQ(machine->get_file_time(h, d, t), 0);
  EXPECT_EQ(d, date);
  EXPECT_EQ(t, time);
  // Day 30 fits its five bits, so the refusal takes a check against the calendar.
  EXPECT_EQ(machine->set_file_time(h, (10 << 9) | (2 << 5) | 30, 0), 13);  // February 30
  ASSERT_EQ(machine->close(h), 0);
}

TEST_F(HandlesTest, WriteOfNothingSetsTheLength) {
  c_drive.write("CUT.TXT", "0123456789");
  int h = -1;
  unsigned done = 0;
  char buf[4];
  ASSERT_EQ(machine->open("C:\\CUT.TXT", 2, h), 0);
  ASSERT_EQ(machine->read(h, buf, 4, done), 0);
  // A write of zero bytes ends the file at the current position. The read moved that to 4, so four
  // of the ten characters remain.
  ASSERT_EQ(machine->write(h, buf, 0, done), 0);
  ASSERT_EQ(machine->close(h), 0);
  EXPECT_EQ(c_drive.read("CUT.TXT"), "0123");
}

TEST_F(HandlesTest, HandleTableIsBoundedAndReused) {
  c_drive.write("A.TXT", "a");
  std::vector<int> handles;
  int h = -1;
  int status = 0;
  // The limit of 1000 ends the loop even if open never fails.
  while ((status = machine->open("C:\\A.TXT", 0, h)) == 0 && handles.size() < 1000) {
    handles.push_back(h);
  }
  EXPECT_EQ(status, 4);  // too many open files
  // Numbers are given out from 5 upwards, so 250 handles cover 5 to 254.
  ASSERT_EQ(handles.size(), 250u);
  EXPECT_EQ(handles.front(), 5);
  ASSERT_EQ(machine->close(handles[10]), 0);
  ASSERT_EQ(machine->open("C:\\A.TXT", 0, h), 0);
  EXPECT_EQ(h, handles[10]);  // the lowest free number
  // The reopened file got the number that was closed, so the list again names each open handle
  // exactly once.
  for (int each : handles) EXPECT_EQ(machine->close(each), 0);
}

}  // namespace
