// The virtual clock: validation as DOS validates, setting and reading back, local time, and the
// monotonic millisecond clock.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "dos/machine.h"
#include "support/dos_fixture.h"

namespace {

using testing_support::DosFixture;

class ClockTest : public DosFixture {};

/// Sets TZ for one test and puts the old value back.
class ScopedTz {
 public:
  explicit ScopedTz(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ScopedTz() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

dos::Date date_of(int year, int month, int day) {
  dos::Date d;
  d.year = static_cast<uint16_t>(year);
  d.month = static_cast<uint8_t>(month);
  d.day = static_cast<uint8_t>(day);
  return d;
}

dos::Time time_of(int hour, int minute, int second, int hsecond = 0) {
  dos::Time t;
  t.hour = static_cast<uint8_t>(hour);
  t.minute = static_cast<uint8_t>(minute);
  t.second = static_cast<uint8_t>(second);
  t.hsecond = static_cast<uint8_t>(hsecond);
  return t;
}

TEST_F(ClockTest, SetDateValidatesAsDosDoes) {
  struct Case {
    int year, month, day;
    bool ok;
  } const cases[] = {
      {1980, 1, 1, true},   {2099, 12, 31, true}, {1979, 12, 31, false}, {2100, 1, 1, false},
      {1996, 2, 29, true},  {2000, 2, 29, true},  {1995, 2, 29, false},  {2096, 2, 29, true},
      {1996, 2, 30, false}, {1994, 4, 31, false}, {1994, 4, 30, true},   {1994, 13, 1, false},
      {1994, 0, 1, false},  {1994, 1, 0, false},  {1994, 1, 32, false},  {93, 12, 25, false},
  };
  const dos::Date anchor = date_of(2004, 6, 15);
  for (const Case& c : cases) {
    ASSERT_EQ(machine->set_date(anchor), 0);
    const int flag = machine->set_date(date_of(c.year, c.month, c.day));
    dos::Date now;
    machine->get_date(now);
    const dos::Date want = c.ok ? date_of(c.year, c.month, c.day) : anchor;
    EXPECT_EQ(flag, c.ok ? 0 : -1) << c.year << "-" << c.month << "-" << c.day;
    EXPECT_EQ(now.year, want.year) << c.year << "-" << c.month << "-" << c.day;
    EXPECT_EQ(now.month, want.month) << c.year << "-" << c.month << "-" << c.day;
    EXPECT_EQ(now.day, want.day) << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST_F(ClockTest, SetTimeValidatesAsDosDoes) {
  struct Case {
    int hour, minute, second, hsecond;
    bool ok;
  } const cases[] = {
      {0, 0, 0, 0, true},    {23, 59, 59, 99, true}, {24, 0, 0, 0, false}, {12, 60, 0, 0, false},
      {12, 0, 60, 0, false}, {12, 0, 0, 100, false}, {13, 5, 0, 0, true},  {255, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(machine->set_time(time_of(6, 30, 0)), 0);
    const int flag = machine->set_time(time_of(c.hour, c.minute, c.second, c.hsecond));
    dos::Time now;
    machine->get_time(now);
    const std::string row = std::to_string(c.hour) + ":" + std::to_string(c.minute) + ":" +
                            std::to_string(c.second) + "." + std::to_string(c.hsecond);
    EXPECT_EQ(flag, c.ok ? 0 : -1) << row;
    // Read back at once: the clock moves on by well under a minute, unless it was set to the
    // last second of one.
    if (c.ok && c.second == 59) continue;
    EXPECT_EQ(now.hour, c.ok ? c.hour : 6) << row;
    EXPECT_EQ(now.minute, c.ok ? c.minute : 30) << row;
  }
  // The last moment of the day turns into the next day's first.
  ASSERT_EQ(machine->set_time(time_of(23, 59, 59, 99)), 0);
  dos::Time t;
  machine->wait_until_ms(machine->clock_ms() + 30);
  machine->get_time(t);
  EXPECT_EQ(t.hour, 0);
  EXPECT_EQ(t.minute, 0);
}

TEST_F(ClockTest, DateAndTimeAreSetApartAndDayOfWeekFollows) {
  const time_t host_before = time(nullptr);
  ASSERT_EQ(machine->set_date(date_of(1994, 3, 7)), 0);  // a Monday
  ASSERT_EQ(machine->set_time(time_of(13, 5, 0)), 0);
  dos::Date d;
  dos::Time t;
  machine->get_date(d);
  machine->get_time(t);
  EXPECT_EQ(d.year, 1994);
  EXPECT_EQ(d.month, 3);
  EXPECT_EQ(d.day, 7);
  EXPECT_EQ(d.dayofweek, 1);
  EXPECT_EQ(t.hour, 13);
  EXPECT_EQ(t.minute, 5);
  EXPECT_LE(t.second, 2);
  // Setting the date keeps the time of day, and the host's clock stays where it was.
  ASSERT_EQ(machine->set_date(date_of(2024, 2, 29)), 0);  // a Thursday
  machine->get_date(d);
  machine->get_time(t);
  EXPECT_EQ(d.dayofweek, 4);
  EXPECT_EQ(t.hour, 13);
  EXPECT_EQ(t.minute, 5);
  EXPECT_LT(std::abs(static_cast<long>(time(nullptr) - host_before)), 60L);
}

TEST_F(ClockTest, PackedNowIsTheVirtualClock) {
  ASSERT_EQ(machine->set_date(date_of(2001, 2, 3)), 0);
  ASSERT_EQ(machine->set_time(time_of(4, 5, 6)), 0);
  const auto [date, time] = machine->packed_now();
  EXPECT_EQ(date, ((2001 - 1980) << 9) | (2 << 5) | 3);
  EXPECT_EQ(time >> 5, (4 << 6) | 5);
  EXPECT_GE(time & 0x1F, 3);  // seconds / 2, a moment later
  EXPECT_LE(time & 0x1F, 4);
}

TEST_F(ClockTest, LocalTimeFollowsTz) {
  ScopedTz utc("UTC0");
  ASSERT_EQ(machine->set_date(date_of(2010, 7, 1)), 0);
  ASSERT_EQ(machine->set_time(time_of(12, 0, 0)), 0);
  ScopedTz est("EST5");
  dos::Time t;
  dos::Date d;
  machine->get_time(t);
  machine->get_date(d);
  EXPECT_EQ(t.hour, 7);  // the same moment, five hours west
  EXPECT_EQ(d.day, 1);
}

TEST_F(ClockTest, DstChangesPickOneMoment) {
  {
    ScopedTz cet("CET-1CEST,M3.5.0,M10.5.0/3");
    // 02:30 does not exist on 28 March 2021: the clock stands at the change, 03:00.
    ASSERT_EQ(machine->set_date(date_of(2021, 3, 28)), 0);
    ASSERT_EQ(machine->set_time(time_of(2, 30, 0)), 0);
    dos::Time t;
    machine->get_time(t);
    EXPECT_EQ(t.hour, 3);
    EXPECT_EQ(t.minute, 0);
    // 02:30 comes twice on 31 October 2021: the earlier, still summer time.
    ASSERT_EQ(machine->set_date(date_of(2021, 10, 31)), 0);
    ASSERT_EQ(machine->set_time(time_of(2, 30, 1)), 0);
    machine->get_time(t);
    EXPECT_EQ(t.hour, 2);
    EXPECT_EQ(t.minute, 30);
    EXPECT_EQ(t.second, 1);
  }
  ScopedTz utc("UTC0");
  dos::Time t;
  machine->get_time(t);
  EXPECT_EQ(t.hour, 0);  // 02:30 summer time is 00:30 UTC
  EXPECT_EQ(t.minute, 30);
}

TEST_F(ClockTest, MillisecondClockWaitsWithoutRunningShort) {
  const int32_t start = machine->clock_ms();
  EXPECT_GE(start, 0);
  machine->wait_until_ms(start + 60);
  EXPECT_GE(machine->clock_ms() - start, 60);
  // A moment already past returns at once; nothing to wait for.
  const int32_t before = machine->clock_ms();
  machine->wait_until_ms(before - 1000);
  EXPECT_GE(machine->clock_ms(), before);
}

}  // namespace
