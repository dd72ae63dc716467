// The virtual clock (the host's clock plus an offset that set-date and set-time change; the host's
// clock is never touched, so no privilege is needed) and the monotonic millisecond clock.
#include <cerrno>

#include "dos/dos_time.h"
#include "dos/machine_impl.h"

namespace dos {

namespace {

constexpr int64_t kNsPerSec = 1000000000;
constexpr int64_t kNsPerHundredth = 10000000;

int64_t ns_of(const timespec& t) {
  return t.tv_sec * kNsPerSec + t.tv_nsec;
}

timespec timespec_of(int64_t ns) {
  timespec t{};
  t.tv_sec = ns / kNsPerSec;
  t.tv_nsec = ns % kNsPerSec;
  if (t.tv_nsec < 0) {
    t.tv_nsec += kNsPerSec;
    --t.tv_sec;
  }
  return t;
}

int64_t now_ns(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return ns_of(t);
}

bool leap_year(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && leap_year(year) ? 29 : kDays[month - 1];
}

/// The virtual clock now, broken down in local time (TZ honoured).
tm local_now(const ServicesState& s, long& nsec) {
  const timespec now = s.virtual_now();
  nsec = now.tv_nsec;
  tzset();
  tm out{};
  localtime_r(&now.tv_sec, &out);
  return out;
}

/// Makes local reading `broken` plus `nsec` the virtual clock's reading. As for file times, a
/// reading that a DST change repeats is its earlier moment, one that it skips the moment of the
/// change.
int set_local(ServicesState& s, tm broken, long nsec) {
  const int year = broken.tm_year + 1900;
  time_t t = 0;
  if (year >= 1980 && year <= 2107) {
    const auto date =
        static_cast<uint16_t>(((year - 1980) << 9) | ((broken.tm_mon + 1) << 5) | broken.tm_mday);
    const auto time =
        static_cast<uint16_t>((broken.tm_hour << 11) | (broken.tm_min << 5) | (broken.tm_sec / 2));
    if (!unpack_to_host_time(date, time, t)) return -1;
    t += broken.tm_sec % 2;  // packed times keep two-second steps
  } else {                   // a host clock outside what DOS can show: mktime decides
    broken.tm_isdst = -1;
    t = mktime(&broken);
    if (t == static_cast<time_t>(-1)) return -1;
  }
  s.set_virtual_now(timespec{t, nsec});
  return 0;
}

}  // namespace

ServicesState::ServicesState() : start_mono_ns(now_ns(CLOCK_MONOTONIC)) {}

timespec ServicesState::virtual_now() const {
  return timespec_of(now_ns(CLOCK_REALTIME) + clock_offset_ns);
}

void ServicesState::set_virtual_now(const timespec& t) {
  clock_offset_ns = ns_of(t) - now_ns(CLOCK_REALTIME);
}

int64_t ServicesState::monotonic_ns() const {
  return now_ns(CLOCK_MONOTONIC) - start_mono_ns;
}

void Machine::get_date(Date& out) {
  long nsec = 0;
  const tm now = local_now(impl_->services, nsec);
  out.day = static_cast<uint8_t>(now.tm_mday);
  out.month = static_cast<uint8_t>(now.tm_mon + 1);
  out.year = static_cast<uint16_t>(now.tm_year + 1900);
  out.dayofweek = static_cast<uint8_t>(now.tm_wday);
}

void Machine::get_time(Time& out) {
  long nsec = 0;
  const tm now = local_now(impl_->services, nsec);
  out.hour = static_cast<uint8_t>(now.tm_hour);
  out.minute = static_cast<uint8_t>(now.tm_min);
  out.second = static_cast<uint8_t>(now.tm_sec);
  out.hsecond = static_cast<uint8_t>(nsec / kNsPerHundredth);
}

// DOS refuses a date outside 1980..2099 or one that names no day; the time of day is kept.
int Machine::set_date(const Date& in) {
  if (in.year < 1980 || in.year > 2099 || in.month < 1 || in.month > 12 || in.day < 1 ||
      in.day > days_in_month(in.year, in.month)) {
    return -1;
  }
  long nsec = 0;
  tm now = local_now(impl_->services, nsec);
  now.tm_year = in.year - 1900;
  now.tm_mon = in.month - 1;
  now.tm_mday = in.day;
  return set_local(impl_->services, now, nsec);
}

// The date is kept.
int Machine::set_time(const Time& in) {
  if (in.hour > 23 || in.minute > 59 || in.second > 59 || in.hsecond > 99) return -1;
  long nsec = 0;
  tm now = local_now(impl_->services, nsec);
  now.tm_hour = in.hour;
  now.tm_min = in.minute;
  now.tm_sec = in.second;
  return set_local(impl_->services, now, static_cast<long>(in.hsecond) * kNsPerHundredth);
}

std::pair<uint16_t, uint16_t> Machine::packed_now() {
  uint16_t date = 0;
  uint16_t time = 0;
  pack_host_time(impl_->services.virtual_now().tv_sec, date, time);
  return {date, time};
}

// Signed 32-bit milliseconds, wrapping as DOS's tick count would after 24.8 days.
int32_t Machine::clock_ms() {
  const int64_t ms = impl_->services.monotonic_ns() / 1000000;
  return static_cast<int32_t>(static_cast<uint32_t>(ms));
}

void Machine::wait_until_ms(int32_t until_ms) {
  ServicesState& s = impl_->services;
  s.ensure_speaker(impl_->config.speaker);
  const int64_t from_ns = s.monotonic_ns();
  const int64_t now_ms = from_ns / 1000000;
  // The difference in wrapping arithmetic, so a wait across the wrap is as long as asked.
  const int32_t delta_ms =
      static_cast<int32_t>(static_cast<uint32_t>(until_ms) - static_cast<uint32_t>(now_ms));
  if (delta_ms <= 0) return;
  // The moment the millisecond clock turns to `until_ms`.
  const timespec deadline = timespec_of(s.start_mono_ns + (now_ms + delta_ms) * 1000000);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
  s.speaker.waited(from_ns, s.monotonic_ns());
}

}  // namespace dos
