// Internal to the DOS machine: the state of the clock, handle, stream, port and temporary-name
// services.
#pragma once

#include <time.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "dos/speaker.h"
#include "dos/unique_fd.h"

namespace dos {

/// Handle numbers start at 5, as in DOS, where 0 to 4 are the standard devices.
inline constexpr int kFirstHandle = 5;
/// At most this many handles are open at once (DOS's largest FILES= setting less the devices).
inline constexpr int kMaxHandles = 250;

/// One open handle of the handle services.
struct HandleEntry {
  UniqueFd fd;            // invalid: the slot is free
  int mode = 0;           // 0 read, 1 write, 2 read/write
  bool written = false;   // written or created through the handle: stamped at close
  bool time_set = false;  // date and time set through the handle: applied at close, win
  uint16_t date = 0;
  uint16_t time = 0;
};

struct ServicesState {
  ServicesState();

  /// The virtual clock now: the host's clock plus the offset that set-date and set-time made.
  timespec virtual_now() const;
  /// Moves the virtual clock so that it reads `t` now. The host's clock is not touched.
  void set_virtual_now(const timespec& t);
  /// Nanoseconds of the monotonic clock since the machine started.
  int64_t monotonic_ns() const;

  int64_t clock_offset_ns = 0;  // virtual clock minus host clock
  int64_t start_mono_ns = 0;    // CLOCK_MONOTONIC when the machine started

  /// Slot i holds handle kFirstHandle + i; grows up to kMaxHandles slots.
  std::vector<HandleEntry> handles;

  /// Timer channel 2 and the speaker gate.
  SpeakerModel speaker;
  bool speaker_attached = false;  // the sink of the configured output is made at first use
  /// Attaches the sink of speaker setting `setting` to the model, once.
  void ensure_speaker(std::string_view setting);

  /// The next number the temporary-name service tries (first 2; wraps from 65535 to 1).
  uint16_t temp_counter = 2;
};

}  // namespace dos
