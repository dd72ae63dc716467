// The DOS text-mode codec over a buffered descriptor.
#include "dos/text_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace dos {

TextFile::TextFile(UniqueFd fd, bool writing)
    : fd_(std::move(fd)), writing_(writing), buf_(new char[kBufferSize]) {}

bool TextFile::refill() {
  pos_ = 0;
  len_ = 0;
  for (;;) {
    const ssize_t n = ::read(fd_.get(), buf_.get(), kBufferSize);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failed_ = true;
    if (n <= 0) return false;
    len_ = static_cast<size_t>(n);
    return true;
  }
}

int TextFile::getc_slow() {
  if (ended_ || writing_) return -1;
  if (pos_ == len_ && !refill()) {
    ended_ = true;
    return -1;
  }
  const unsigned char c = static_cast<unsigned char>(buf_[pos_++]);
  if (c == kCtrlZ) {
    ended_ = true;
    pos_ = len_;  // what follows is no part of the text
    return -1;
  }
  if (c != '\r') return c;
  // CR LF is one line end, even when the buffer ends between the two.
  if (pos_ == len_ && !refill()) return '\r';
  if (buf_[pos_] != '\n') return '\r';
  ++pos_;
  return '\n';
}

void TextFile::append(std::string_view bytes) {
  while (!bytes.empty() && !failed_) {
    if (waiting_ == kBufferSize && !flush()) return;
    const size_t n = std::min(bytes.size(), kBufferSize - waiting_);
    std::memcpy(buf_.get() + waiting_, bytes.data(), n);
    waiting_ += n;
    bytes.remove_prefix(n);
  }
}

bool TextFile::put(std::string_view text) {
  if (!writing_) return false;
  while (!text.empty() && !failed_) {
    const size_t nl = text.find('\n');
    append(text.substr(0, nl));
    if (nl == std::string_view::npos) break;
    append("\r\n");
    text.remove_prefix(nl + 1);
  }
  return !failed_;
}

bool TextFile::flush() {
  if (!writing_) return !failed_;
  size_t done = 0;
  while (done < waiting_ && !failed_) {
    const ssize_t n = ::write(fd_.get(), buf_.get() + done, waiting_ - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;  // what is left is lost; the stream reports the error from now on
      break;
    }
    done += static_cast<size_t>(n);
  }
  waiting_ = 0;
  return !failed_;
}

}  // namespace dos
