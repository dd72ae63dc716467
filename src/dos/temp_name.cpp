// Temporary names: "\<n>" in the root of the current drive, n from one counter kept for the
// machine's life. A name is only a name: callers create the file exclusively, since another
// process may take the name between the test here and their create.
#include <cstdio>
#include <string>

#include "dos/machine_impl.h"

namespace dos {

namespace {

constexpr int kNames = 65535;  // 1 to 65535

uint16_t next_counter(uint16_t n) {
  return n == 65535 ? 1 : static_cast<uint16_t>(n + 1);
}

}  // namespace

char* Machine::temp_name(char* buf) {
  ServicesState& s = impl_->services;
  char name[8];
  for (int tries = 0; tries < kNames; ++tries) {
    const unsigned n = s.temp_counter;
    s.temp_counter = next_counter(s.temp_counter);
    std::snprintf(name, sizeof name, "\\%u", n);
    Location loc;
    const int status = impl_->locate(name, loc);
    if (status != 0) {
      impl_->last_error = status;  // the drive has no root to name files in
      return nullptr;
    }
    // Any host entry counts, also one DOS does not see (a FIFO, a dangling link): the caller's
    // exclusive create would fail on it.
    if (!loc.exists && !loc.occupied) {
      std::snprintf(buf, sizeof name, "%s", name);
      return buf;
    }
  }
  impl_->last_error = kAccessDenied;  // every name is taken
  return nullptr;
}

}  // namespace dos
