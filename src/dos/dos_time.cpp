// Packed DOS dates and times against host times, in local time.
#include "dos/dos_time.h"

#include <cstdint>

namespace dos {

namespace {

constexpr int kFirstYear = 1980;
constexpr int kLastYear = 2107;

uint16_t pack_date(int year, int month, int day) {
  return static_cast<uint16_t>(((year - kFirstYear) << 9) | (month << 5) | day);
}

uint16_t pack_time(int hour, int minute, int second) {
  return static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

bool leap(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && leap(year) ? 29 : kDays[month - 1];
}

// A wall-clock reading as one number that orders like the reading.
int64_t wall_key(const tm& t) {
  return ((((int64_t{t.tm_year} * 16 + t.tm_mon) * 32 + t.tm_mday) * 24 + t.tm_hour) * 60 +
          t.tm_min) *
             60 +
         t.tm_sec;
}

bool local(time_t t, tm& out) {
  return localtime_r(&t, &out) != nullptr;
}

// The host time of wall-clock `want` with tm_isdst `dst`, if that reading exists with it.
bool exact(const tm& want, int dst, time_t& out) {
  tm t = want;
  t.tm_isdst = dst;
  const time_t r = mktime(&t);
  tm back{};
  if (r == static_cast<time_t>(-1) || !local(r, back)) return false;
  if (wall_key(back) != wall_key(want)) return false;
  out = r;
  return true;
}

// A wall-clock reading that a DST change skips: the first moment whose reading is later, that
// is the moment of the change.
time_t after_gap(const tm& want) {
  tm t = want;
  t.tm_isdst = -1;
  time_t hi = mktime(&t) + 4 * 3600;
  time_t lo = hi - 12 * 3600;
  const int64_t key = wall_key(want);
  while (hi - lo > 1) {
    const time_t mid = lo + (hi - lo) / 2;
    tm m{};
    if (local(mid, m) && wall_key(m) >= key)
      hi = mid;
    else
      lo = mid;
  }
  return hi;
}

}  // namespace

void pack_host_time(time_t t, uint16_t& date, uint16_t& time) {
  tm lt{};
  const bool ok = local(t, lt);
  const int year = lt.tm_year + 1900;
  if ((!ok && t < 0) || (ok && year < kFirstYear)) {
    date = pack_date(kFirstYear, 1, 1);
    time = 0;
    return;
  }
  if (!ok || year > kLastYear) {
    date = pack_date(kLastYear, 12, 31);
    time = pack_time(23, 59, 58);
    return;
  }
  date = pack_date(year, lt.tm_mon + 1, lt.tm_mday);
  time = pack_time(lt.tm_hour, lt.tm_min, lt.tm_sec);
}

bool unpack_to_host_time(uint16_t date, uint16_t time, time_t& t) {
  const int year = kFirstYear + (date >> 9);
  const int month = (date >> 5) & 0x0F;
  const int day = date & 0x1F;
  const int hour = time >> 11;
  const int minute = (time >> 5) & 0x3F;
  const int second = (time & 0x1F) * 2;
  // mktime would quietly turn February 30 into March 2: the reading is checked first.
  if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) return false;
  if (hour > 23 || minute > 59 || second > 59) return false;
  tm want{};
  want.tm_year = year - 1900;
  want.tm_mon = month - 1;
  want.tm_mday = day;
  want.tm_hour = hour;
  want.tm_min = minute;
  want.tm_sec = second;
  time_t standard = 0, summer = 0;
  const bool as_standard = exact(want, 0, standard);
  const bool as_summer = exact(want, 1, summer);
  if (as_standard && as_summer) {
    t = standard < summer ? standard : summer;  // a repeated hour: the earlier moment
  } else if (as_standard || as_summer) {
    t = as_standard ? standard : summer;
  } else {
    t = after_gap(want);
  }
  return true;
}

}  // namespace dos
