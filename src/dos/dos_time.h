// Packed DOS dates and times and their conversion to and from host times (local time, TZ
// honoured).
#pragma once

#include <time.h>

#include <cstdint>

namespace dos {

/// Packs host time `t` into DOS date and time words in local time, two-second steps. Times before
/// 1980 give 1980-01-01 00:00:00, after 2107 give 2107-12-31 23:59:58.
void pack_host_time(time_t t, uint16_t& date, uint16_t& time);

/// Unpacks DOS date and time words into a host time in local time. False for a value that names
/// no real moment (month 13, February 30, 25 o'clock); for an hour that a DST change repeats the
/// earlier moment is chosen, for one it skips the moment just after the change.
bool unpack_to_host_time(uint16_t date, uint16_t time, time_t& t);

}  // namespace dos
