// Reading and writing whole frames on a stream descriptor.
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "link/wire.h"

namespace wire {

namespace {

constexpr size_t kHeaderSize = 6;
// A peer that announces a large payload and then sends little must not make us reserve the
// whole announcement at once: the payload buffer grows by at most this much per read.
constexpr size_t kReadChunk = 64 * 1024;

enum class Fill { Ok, Eof, Error };

// Reads exactly `len` bytes; `got` says how many arrived before an end of file or error.
Fill read_exact(int fd, char* buf, size_t len, size_t& got) {
  got = 0;
  while (got < len) {
    ssize_t n = ::read(fd, buf + got, len - got);
    if (n > 0) {
      got += static_cast<size_t>(n);
    } else if (n == 0) {
      return Fill::Eof;
    } else if (errno != EINTR) {
      return Fill::Error;
    }
  }
  return Fill::Ok;
}

bool known_kind(uint16_t kind) { return kind >= 1 && kind <= 6; }

ReadStatus fail(std::string& error, std::string text) {
  error = std::move(text);
  return ReadStatus::Error;
}

}  // namespace

ReadStatus read_frame(int fd, Frame& frame, std::string& error) {
  char header[kHeaderSize];
  size_t got = 0;
  switch (read_exact(fd, header, kHeaderSize, got)) {
    case Fill::Ok: break;
    case Fill::Eof:
      if (got == 0) return ReadStatus::Eof;
      return fail(error, "truncated frame header");
    case Fill::Error: return fail(error, std::string("read: ") + std::strerror(errno));
  }
  std::string_view head(header, kHeaderSize);
  size_t pos = 0;
  uint32_t length = 0;
  uint16_t kind = 0;
  get_u32(head, pos, length);
  get_u16(head, pos, kind);
  if (length > kMaxPayload) return fail(error, "payload of " + std::to_string(length) +
                                                   " bytes exceeds the limit");
  if (!known_kind(kind)) return fail(error, "unknown frame kind " + std::to_string(kind));

  frame.kind = static_cast<Kind>(kind);
  frame.payload.clear();
  while (frame.payload.size() < length) {
    size_t have = frame.payload.size();
    size_t want = std::min<size_t>(length - have, kReadChunk);
    frame.payload.resize(have + want);
    Fill fill = read_exact(fd, frame.payload.data() + have, want, got);
    if (fill == Fill::Eof) return fail(error, "truncated frame payload");
    if (fill == Fill::Error) return fail(error, std::string("read: ") + std::strerror(errno));
  }
  return ReadStatus::Ok;
}

namespace {

// Sends all of `iov` (advancing it over short writes). MSG_NOSIGNAL keeps a closed peer from
// raising SIGPIPE; a descriptor that is not a socket falls back to writev.
bool send_all(int fd, iovec* iov, int count) {
  bool socket = true;
  while (count > 0) {
    ssize_t n;
    if (socket) {
      msghdr msg{};
      msg.msg_iov = iov;
      msg.msg_iovlen = static_cast<size_t>(count);
      n = ::sendmsg(fd, &msg, MSG_NOSIGNAL);
      if (n < 0 && errno == ENOTSOCK) {
        socket = false;
        continue;
      }
    } else {
      n = ::writev(fd, iov, count);
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    size_t done = static_cast<size_t>(n);
    while (count > 0 && done >= iov->iov_len) {
      done -= iov->iov_len;
      ++iov;
      --count;
    }
    if (count > 0) {
      iov->iov_base = static_cast<char*>(iov->iov_base) + done;
      iov->iov_len -= done;
    }
  }
  return true;
}

}  // namespace

bool write_frame(int fd, const Frame& frame) {
  if (frame.payload.size() > kMaxPayload) return false;
  std::string header;
  put_u32(header, static_cast<uint32_t>(frame.payload.size()));
  put_u16(header, static_cast<uint16_t>(frame.kind));
  iovec iov[2];
  iov[0].iov_base = header.data();
  iov[0].iov_len = header.size();
  iov[1].iov_base = const_cast<char*>(frame.payload.data());
  iov[1].iov_len = frame.payload.size();
  return send_all(fd, iov, frame.payload.empty() ? 1 : 2);
}

}  // namespace wire
