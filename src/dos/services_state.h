// Internal to the DOS machine: the state of the clock, handle, stream, port and temporary-name
// services.
#pragma once

#include <time.h>

#include <cstdint>

namespace dos {

struct ServicesState {
  /// The virtual clock now: the host's clock plus the offset that set-date and set-time made.
  timespec virtual_now() const;
};

}  // namespace dos
