// The temporary file of an INI update: named in the root of the current drive, created
// exclusively, and removed again on every path on which it does not become the INI file.
#pragma once

#include <string_view>

#include "dos/machine.h"

namespace ini {

class TempFile {
 public:
  explicit TempFile(dos::Machine& m) : m_(m) {}
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  /// Creates the file under the next free temporary name, passing over a name that another
  /// process takes between the naming and the create. False when no name can be had or the
  /// file cannot be created.
  bool create();
  /// The open stream, from create() to close().
  dos::TextFile* stream() const { return stream_; }
  /// Flushes the text through to the disk and closes the stream. False on any failure.
  bool flush_and_close();
  /// The DOS path of the file ("\<n>").
  std::string_view path() const { return name_; }
  /// The file has been renamed to its final name: nothing is left to remove.
  void committed() { exists_ = false; }

 private:
  dos::Machine& m_;
  char name_[16] = {};
  dos::TextFile* stream_ = nullptr;
  bool exists_ = false;
};

}  // namespace ini
