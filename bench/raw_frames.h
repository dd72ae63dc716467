// Raw frame bytes and blocking socket I/O for the benchmarks' bare socketpair ping-pongs, which
// move the same bytes as the link without any of its code.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "link/wire.h"

namespace bench_support {

/// A whole frame: header and payload.
inline std::string frame_bytes(wire::Kind kind, const std::string& payload) {
  std::string out;
  wire::put_u32(out, static_cast<uint32_t>(payload.size()));
  wire::put_u16(out, static_cast<uint16_t>(kind));
  return out + payload;
}

/// Reads exactly `len` bytes; false on end of file or an error.
inline bool read_exact(int fd, char* buf, size_t len) {
  while (len > 0) {
    ssize_t n = ::read(fd, buf, len);
    if (n <= 0) return false;
    buf += n;
    len -= static_cast<size_t>(n);
  }
  return true;
}

/// Sends all of `bytes` in one call; false if it fell short.
inline bool write_all(int fd, const std::string& bytes) {
  return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

}  // namespace bench_support
