// DOS records, attribute bits and error codes, as the services hand them to their callers.
#pragma once

#include <cstdint>

namespace dos {

// DOS error codes the services report.
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInvalidDrive = 15;
inline constexpr int kCurrentDirectory = 16;
inline constexpr int kNotSameDevice = 17;
inline constexpr int kNoMoreFiles = 18;
inline constexpr int kFileExists = 80;

// Attribute bits.
inline constexpr uint8_t kAttrReadOnly = 0x01;
inline constexpr uint8_t kAttrHidden = 0x02;
inline constexpr uint8_t kAttrSystem = 0x04;
inline constexpr uint8_t kAttrVolume = 0x08;
inline constexpr uint8_t kAttrDirectory = 0x10;
inline constexpr uint8_t kAttrArchive = 0x20;

/// The find record that find-first fills and find-next advances. The reserved bytes name the
/// search snapshot the record walks; callers never touch them.
struct FindRecord {
  uint8_t reserved[21] = {};
  uint8_t attrib = 0;
  uint16_t wr_time = 0;   // packed time: bits 0-4 seconds/2, 5-10 minutes, 11-15 hours
  uint16_t wr_date = 0;   // packed date: bits 0-4 day, 5-8 month, 9-15 year-1980
  uint32_t size = 0;      // the low 32 bits of the size, as DOS keeps it
  char name[13] = {};     // 8.3 DOS name, zero-terminated, capitals
  uint64_t true_size = 0; // the whole size, for files of 4 GiB and more
};

/// Free-space record.
struct DiskFree {
  uint16_t total_clusters = 0;
  uint16_t avail_clusters = 0;
  uint16_t sectors_per_cluster = 0;
  uint16_t bytes_per_sector = 0;
};

/// Date record.
struct Date {
  uint8_t day = 0;
  uint8_t month = 0;
  uint16_t year = 0;
  uint8_t dayofweek = 0;  // 0 Sunday
};

/// Time record.
struct Time {
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;
  uint8_t hsecond = 0;
};

}  // namespace dos
