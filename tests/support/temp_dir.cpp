/*
 * Makes a uniquely named folder, resolves relative names inside it for the file helpers, and
 * deletes the tree on destruction even where a test took permissions away.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

namespace fs = std::filesystem;

ScopedTempDir::ScopedTempDir() {
  std::string templ = (fs::temp_directory_path() / "karven-test-XXXXXX").string();
  // mkdtemp replaces the six X in templ's own buffer, so templ holds the real name afterwards.
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}

ScopedTempDir::~ScopedTempDir() {
  // The error_code overloads report failures here, where an exception would leave a destructor.
  std::error_code ec;
  // Give back write permission first: read-only folders would keep their entries.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    // The permission is added before the increment that enters the folder. Links are skipped
    // because the change would reach their target outside the tree.
    if (it->is_directory(ec) && !it->is_symlink(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  // The iterator does not yield path_ itself.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

// Plain joining: a `rel` with a leading slash stays under path_, where fs::path's operator would
// replace it.
std::string ScopedTempDir::operator/(std::string_view rel) const {
  return path_ + "/" + std::string(rel);
}

std::string ScopedTempDir::write(std::string_view rel, std::string_view content) const {
  fs::path p = *this / rel;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  return p.string();
}

std::string ScopedTempDir::mkdir(std::string_view rel) const {
  fs::path p = *this / rel;
  fs::create_directories(p);
  return p.string();
}

std::string ScopedTempDir::read(std::string_view rel) const {
  std::ifstream in(*this / rel, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace testing_support
