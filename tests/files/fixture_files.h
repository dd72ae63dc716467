// Setting up fixture files as a DOS machine sees them: stored DOS attributes, permissions and
// last-write times, written on the host directly.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace files_tests {

/// Stores `attrib` in user.DOSATTRIB as the text "0x%x" with its terminator, as Samba does.
inline void set_dos_attrib(const std::string& path, unsigned attrib) {
  char text[16];
  int len = std::snprintf(text, sizeof text, "0x%x", attrib);
  ASSERT_EQ(setxattr(path.c_str(), "user.DOSATTRIB", text, static_cast<size_t>(len) + 1, 0), 0)
      << path;
}

/// Takes every write permission away (DOS read-only).
inline void make_read_only(const std::string& path) {
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0) << path;
  ASSERT_EQ(chmod(path.c_str(), st.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)), 0) << path;
}

/// Sets the modification time to the given UTC date and time.
inline void set_mtime(const std::string& path, int year, int month, int day, int hour, int minute,
                      int second) {
  struct tm tm {};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  struct timespec times[2] = {{0, UTIME_OMIT}, {timegm(&tm), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

/// File times are shown in local time: the tests pin it to UTC.
inline void use_utc() {
  setenv("TZ", "UTC", 1);
  tzset();
}

}  // namespace files_tests
