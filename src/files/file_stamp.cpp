#include "files/file_stamp.h"

#include <cstdio>

namespace files {

void format_file_date(uint16_t packed, char (&out)[kStampTextSize]) {
  int day = packed & 0x1F;
  int month = (packed >> 5) & 0x0F;
  int year = (packed >> 9) + 1980;
  std::snprintf(out, sizeof out, "%02d-%02d-%04d", month, day, year);
}

void format_file_time(uint16_t packed, char (&out)[kStampTextSize]) {
  int hour = packed >> 11;
  int minute = (packed >> 5) & 0x3F;
  int second = (packed & 0x1F) * 2;
  // Unlike the system time, which shows noon to 12:59 as 12, a file time shows it as 00.
  std::snprintf(out, sizeof out, "%02d:%02d:%02d%c", hour % 12, minute, second,
                hour >= 12 ? 'p' : 'a');
}

}  // namespace files
