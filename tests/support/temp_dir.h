// A temporary folder for a test, removed with everything in it when the test ends.
#pragma once

#include <string>
#include <string_view>

namespace testing_support {

class ScopedTempDir {
 public:
  ScopedTempDir();
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  const std::string& path() const { return path_; }
  /// path() + "/" + rel
  std::string operator/(std::string_view rel) const;
  /// Writes `content` to the file `rel` (folders made as needed); returns its host path.
  std::string write(std::string_view rel, std::string_view content) const;
  /// Makes folder `rel` (and its parents); returns its host path.
  std::string mkdir(std::string_view rel) const;
  /// The content of file `rel`, or "" if it cannot be read.
  std::string read(std::string_view rel) const;

 private:
  std::string path_;
};

}  // namespace testing_support
