// Packed DOS dates and times against host times, under several time zones.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include <string>

#include "dos/dos_time.h"
#include "dos/machine.h"
#include "support/dos_fixture.h"

namespace {

// Packs the year since 1980 into bits 9 and up, the month into bits 5 to 8 and the day into bits 0
// to 4. For 1993-03-15 that is 13 << 9 = 6656, plus 96, plus 15: 6767, or 0x1A6F. No range is
// checked, which the refusal test relies on: month 13 or April 31 still fits its field.
uint16_t date_of(int y, int m, int d) {
  return static_cast<uint16_t>(((y - 1980) << 9) | (m << 5) | d);
}
// Hours start at bit 11, minutes at bit 5, and the low five bits count two-second steps. 12:25:32
// gives 24576 + 800 + 16 = 25392, or 0x6330. The division drops an odd second, and hour 24 and
// minute 60 still fit their fields.
uint16_t time_of(int h, int mi, int s) {
  return static_cast<uint16_t>((h << 11) | (mi << 5) | (s / 2));
}

// Sets TZ for one test and puts the old value back.
class ZoneGuard {
 public:
  explicit ZoneGuard(const char* zone) {
    // The text is copied at once because the setenv below may invalidate the pointer from getenv.
    // had_ keeps an unset TZ apart from one set to an empty text.
    if (const char* old = getenv("TZ")) old_ = old, had_ = true;
    setenv("TZ", zone, 1);
    // The C library caches the zone, and localtime_r need not look at TZ again by itself.
    tzset();
  }
  // As a destructor this also runs when a failed ASSERT returns early, so the zone does not leak
  // into later tests.
  ~ZoneGuard() {
    if (had_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::string old_;
  bool had_ = false;
};

TEST(DosTimeTest, PackAndUnpackInEachZone) {
  struct Case {
    const char* zone;
    time_t utc;              // a host time
    int y, mo, d, h, mi, s;  // its local reading, seconds even
  } cases[] = {
      {"UTC", 732198332, 1993, 3, 15, 12, 25, 32},
      {"Europe/Berlin", 732198332, 1993, 3, 15, 13, 25, 32},    // CET
      {"Europe/Berlin", 1719835200, 2024, 7, 1, 14, 0, 0},      // CEST
      {"America/New_York", 732198332, 1993, 3, 15, 7, 25, 32},  // EST
      {"America/New_York", 1719835200, 2024, 7, 1, 8, 0, 0},    // EDT
      {"UTC", 315532800, 1980, 1, 1, 0, 0, 0},                  // the first DOS moment
  };
  for (const Case& c : cases) {
    // The guard lives for one turn of the loop, so the old zone is back before the next case sets
    // its own.
    ZoneGuard zone(c.zone);
    uint16_t date = 0, time = 0;
    dos::pack_host_time(c.utc, date, time);
    EXPECT_EQ(date, date_of(c.y, c.mo, c.d)) << c.zone << " " << c.utc;
    EXPECT_EQ(time, time_of(c.h, c.mi, c.s)) << c.zone << " " << c.utc;
    time_t back = 0;
    // The way back is exact because each row has even seconds and a local reading that occurs
    // once. A refusal stops the test, since back would then hold no result to compare.
    ASSERT_TRUE(dos::unpack_to_host_time(date, time, back)) << c.zone;
    EXPECT_EQ(back, c.utc) << c.zone;
  }
}

TEST(DosTimeTest, OddSecondsAreCutAndFarTimesClamped) {
  ZoneGuard zone("Europe/Berlin");
  uint16_t date = 0, time = 0;
  dos::pack_host_time(732198333, date, time);  // 13:25:33 is kept as 13:25:32
  EXPECT_EQ(time, time_of(13, 25, 32));
  // The limits apply to the local reading. Berlin is an hour ahead of UTC, so its 1980 begins at
  // 315532800 - 3600, and one second less must be clamped. 4354819200 is the start of 2108 in UTC,
  // a year past the 127 that seven bits can add to 1980.
  struct Case {
    time_t t;
    uint16_t date, time;
  } cases[] = {
      {0, date_of(1980, 1, 1), 0},
      {-5000000000LL, date_of(1980, 1, 1), 0},
      {315532800 - 3600 - 1, date_of(1980, 1, 1), 0},  // 1979-12-31 23:59:59 in Berlin
      {4354819200LL + 86400 * 30, date_of(2107, 12, 31), time_of(23, 59, 58)},  // 2108
      {253402300799LL * 100, date_of(2107, 12, 31), time_of(23, 59, 58)},
  };
  for (const Case& c : cases) {
    dos::pack_host_time(c.t, date, time);
    EXPECT_EQ(date, c.date) << "t=" << c.t;
    EXPECT_EQ(time, c.time) << "t=" << c.t;
  }
}

TEST(DosTimeTest, ReadingsThatNameNoMomentAreRefused) {
  ZoneGuard zone("UTC");
  // Under UTC no hour is skipped or repeated, so a refusal can come from the fields alone. Second
  // 60 is the step count 30 put straight into the low bits; the cast is needed because | yields
  // int, which may not narrow inside braces.
  struct Case {
    uint16_t date, time;
    const char* what;
  } cases[] = {
      {date_of(1993, 2, 30), 0, "February 30"},
      {date_of(1993, 2, 29), 0, "February 29 of a common year"},
      {date_of(1993, 13, 1), 0, "month 13"},
      {date_of(1993, 0, 1), 0, "month 0"},
      {date_of(1993, 4, 31), 0, "April 31"},
      {date_of(1993, 4, 0), 0, "day 0"},
      {date_of(1993, 4, 1), time_of(24, 0, 0), "hour 24"},
      {date_of(1993, 4, 1), time_of(12, 60, 0), "minute 60"},
      {date_of(1993, 4, 1), static_cast<uint16_t>(time_of(12, 0, 0) | 30), "second 60"},
  };
  for (const Case& c : cases) {
    time_t t = 0;
    // mktime would turn February 30, 1993 into March 2 without complaint, so a conversion has to
    // notice the changed fields to refuse it.
    EXPECT_FALSE(dos::unpack_to_host_time(c.date, c.time, t)) << c.what;
  }
  time_t t = 0;
  EXPECT_TRUE(dos::unpack_to_host_time(date_of(1992, 2, 29), 0, t));  // a leap day
}

TEST(DosTimeTest, OneRuleForHoursThatDstRepeatsOrSkips) {
  struct Case {
    const char* zone;
    uint16_t date, time;
    // For Berlin's repeated 02:30 the later moment would be 1729992600, 3600 more than expected. A
    // skipped 02:30 does not come back as 02:30: 01:00 UTC reads 03:00 in Berlin.
    time_t expect;
    const char* what;
  } cases[] = {
      // Berlin, 2024-10-27: 02:30 comes twice; the earlier (CEST, 00:30 UTC) is taken.
      {"Europe/Berlin", date_of(2024, 10, 27), time_of(2, 30, 0), 1729989000, "repeated"},
      // Berlin, 2024-03-31: 02:00 to 02:59 is skipped; the moment of the change (01:00 UTC).
      {"Europe/Berlin", date_of(2024, 3, 31), time_of(2, 30, 0), 1711846800, "skipped"},
      // New York, 2024-11-03: 01:30 comes twice; the earlier is EDT (05:30 UTC).
      {"America/New_York", date_of(2024, 11, 3), time_of(1, 30, 0), 1730611800, "repeated"},
      // New York, 2024-03-10: 02:30 is skipped; the change is at 07:00 UTC.
      {"America/New_York", date_of(2024, 3, 10), time_of(2, 30, 0), 1710054000, "skipped"},
  };
  for (const Case& c : cases) {
    ZoneGuard zone(c.zone);
    time_t t = 0;
    ASSERT_TRUE(dos::unpack_to_host_time(c.date, c.time, t)) << c.zone << " " << c.what;
    EXPECT_EQ(t, c.expect) << c.zone << " " << c.what;
  }
}

class FileTimeTest : public testing_support::DosFixture {};

TEST_F(FileTimeTest, SetByNameAndReadBackThroughFind) {
  // A zone five hours from UTC makes a forgotten conversion visible.
  ZoneGuard zone("America/New_York");
  const std::string host = c_drive.write("PLAN.DWG", "x");
  const uint16_t date = date_of(1993, 3, 15), time = time_of(14, 5, 32);
  ASSERT_EQ(machine->set_file_time("plan.dwg", std::make_pair(date, time)), 0);
  struct stat st {};
  // The host's own view is checked as well, because two opposite errors in setting and finding
  // would cancel out in find_first.
  ASSERT_EQ(stat(host.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, 732222332);  // 14:05:32 EST is 19:05:32 UTC
  dos::FindRecord rec;
  ASSERT_EQ(machine->find_first("PLAN.DWG", 0, rec), 0);
  EXPECT_EQ(rec.wr_date, date);
  EXPECT_EQ(rec.wr_time, time);
  EXPECT_EQ(machine->set_file_time("PLAN.DWG", std::make_pair(date_of(1993, 2, 30), time)), -1);
  // With no date given, the missing file is what fails, and error 2 is DOS's "file not found".
  EXPECT_EQ(machine->set_file_time("NONE.DWG", std::nullopt), -1);
  EXPECT_EQ(machine->last_error(), 2);
}

TEST_F(FileTimeTest, NoTimeMeansTheVirtualClockNow) {
  c_drive.write("NOW.TXT", "x");
  ASSERT_EQ(machine->set_file_time("NOW.TXT", std::nullopt), 0);
  dos::FindRecord rec;
  ASSERT_EQ(machine->find_first("NOW.TXT", 0, rec), 0);
  const auto now = machine->packed_now();
  EXPECT_EQ(rec.wr_date, now.first);
  // The clock is read after the stamp was made. Within a minute the difference counts steps of two
  // seconds, so the stamp may lag by two steps.
  EXPECT_LE(now.second - rec.wr_time, 2) << "time " << rec.wr_time << " now " << now.second;
  // A moved virtual clock moves the stamp; the host clock stays.
  dos::Date d;
  d.year = 1999, d.month = 12, d.day = 31;
  ASSERT_EQ(machine->set_date(d), 0);
  ASSERT_EQ(machine->set_file_time("NOW.TXT", std::nullopt), 0);
  ASSERT_EQ(machine->find_first("NOW.TXT", 0, rec), 0);
  EXPECT_EQ(rec.wr_date, date_of(1999, 12, 31));
}

}  // namespace
