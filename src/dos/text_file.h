// Internal to the DOS machine: a text stream in DOS text mode. On disk a line ends in CR LF; a
// lone LF is read as a line end too, a CR not followed by LF is an ordinary character, and Ctrl-Z
// (0x1A) ends the text. Reads and writes go through one 64 KiB buffer, so a stream of any length
// takes no more memory than that.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "dos/unique_fd.h"

namespace dos {

class TextFile {
 public:
  static constexpr size_t kBufferSize = 64 * 1024;

  TextFile(UniqueFd fd, bool writing);

  /// The next character (0..255), a CR LF or LF as '\n'; -1 at the end of the text or on a read
  /// error (failed() tells which).
  int getc() {
    if (pos_ < len_) {
      const unsigned char c = static_cast<unsigned char>(buf_[pos_]);
      if (c != '\r' && c != kCtrlZ) {
        ++pos_;
        return c;
      }
    }
    return getc_slow();
  }
  /// Appends `text`, each '\n' as CR LF. False once a write has failed.
  bool put(std::string_view text);
  /// Writes the buffer out. False once a write has failed.
  bool flush();

  int fd() const { return fd_.get(); }
  /// Hands the descriptor to the caller, who closes it.
  int release_fd() { return fd_.release(); }
  bool writing() const { return writing_; }
  bool failed() const { return failed_; }

 private:
  static constexpr unsigned char kCtrlZ = 0x1A;

  int getc_slow();
  bool refill();
  void append(std::string_view bytes);

  UniqueFd fd_;
  bool writing_ = false;
  std::unique_ptr<char[]> buf_;
  size_t pos_ = 0;      // reading: next byte of the buffer
  size_t len_ = 0;      // reading: bytes in the buffer (pos_ == len_ once the text ended)
  size_t waiting_ = 0;  // writing: bytes in the buffer
  bool ended_ = false;
  bool failed_ = false;
};

}  // namespace dos
