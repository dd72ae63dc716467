// The texts of a file's last-write date and time, as kar_file shows them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace files {

/// Size of the date and time texts, terminator included.
inline constexpr size_t kStampTextSize = 12;

/// "MM-DD-YYYY" of a packed date (bits 0-4 day, 5-8 month, 9-15 year - 1980): month first, then
/// day, then the four-digit year. A date word of zero gives "00-00-1980".
void format_file_date(uint16_t packed, char (&out)[kStampTextSize]);

/// "HH:MM:SSa" of a packed time (bits 0-4 seconds / 2, 5-10 minutes, 11-15 hours). The hour
/// shown is the hour of the day modulo 12, so noon to 12:59 shows as 00 with "p"; the seconds are
/// always even.
void format_file_time(uint16_t packed, char (&out)[kStampTextSize]);

}  // namespace files
