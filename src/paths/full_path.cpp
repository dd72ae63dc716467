#include "paths/full_path.h"

#include <cstring>

#include "dos/machine.h"

namespace paths {
namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool is_drive_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

/// The text being composed, in the caller's fixed buffer; every append is checked against its
/// size, so the buffer is never overrun.
///
/// A backslash that ends a component may take the last byte, the terminator's place: the text
/// is then unterminated until that backslash goes again (taken off at the end, or by a ".."), so
/// a full path that fills the buffer but for its terminator is composed, not refused for the
/// separator it carries on the way.
class Composer {
 public:
  Composer(char* buf, size_t size) : buf_(buf), size_(size) { buf_[0] = '\0'; }

  bool append(std::string_view text) {
    if (len_ + text.size() + 1 > size_) return false;
    std::memcpy(buf_ + len_, text.data(), text.size());
    len_ += text.size();
    buf_[len_] = '\0';
    return true;
  }
  bool push(char c) { return append(std::string_view(&c, 1)); }
  /// Appends a backslash, which may take the terminator's place (see above).
  bool push_separator() {
    if (len_ >= size_) return false;
    buf_[len_++] = '\\';
    if (len_ < size_) buf_[len_] = '\0';
    return true;
  }
  /// True when the text and its terminator fit the buffer.
  bool terminated() const { return len_ < size_; }
  /// Takes over the text that a service has written into the buffer.
  void adopt() { len_ = std::strlen(buf_); }
  void truncate(size_t len) {
    len_ = len;
    buf_[len_] = '\0';
  }
  size_t size() const { return len_; }
  char back() const { return len_ == 0 ? '\0' : buf_[len_ - 1]; }
  char* text() const { return buf_; }
  /// Removes the last component of a text that ends in a backslash, keeping the first `root`
  /// characters. False when only the root is left.
  bool drop_component(size_t root) {
    if (len_ <= root) return false;
    size_t cut = len_ - 1;
    while (cut > root && buf_[cut - 1] != '\\') --cut;
    truncate(cut);
    return true;
  }

 private:
  char* buf_;
  size_t size_;
  size_t len_ = 0;
};

/// Copies the root of a network name ("\\SERVER\SHARE\") up to and including its fourth
/// backslash, or all of `in` when it has fewer. Returns the count of characters consumed, or 0
/// for an empty server or share name.
size_t copy_network_root(std::string_view in, Composer& out) {
  if (in.size() == 2) return 0;
  int separators = 0;
  size_t i = 0;
  for (; i < in.size(); ++i) {
    if (!is_separator(in[i])) {
      if (!out.push(in[i])) return 0;
      continue;
    }
    ++separators;
    if (separators >= 3 && is_separator(in[i - 1])) return 0;
    if (!out.push_separator()) return 0;
    if (separators == 4) return i + 1;
  }
  return i;
}

/// Starts a drive path: the root for an absolute path, else the current directory of the drive
/// with a backslash behind it. `drive` is the letter as written, or 0 for none. Returns the count
/// of characters of `in` consumed, or -1 on failure.
int start_drive_path(std::string_view in, char drive, Composer& out, size_t size) {
  dos::Machine& machine = dos::machine();
  if (!in.empty() && is_separator(in[0])) {
    char letter = drive != 0 ? drive : static_cast<char>('@' + machine.current_drive());
    const char root[] = {letter, ':', '\\'};
    return out.append(std::string_view(root, 3)) ? 1 : -1;
  }
  char* dir = nullptr;
  if (drive == 0) {
    dir = machine.current_dir(out.text(), static_cast<int>(size));
  } else if (is_drive_letter(drive)) {
    dir = machine.current_dir_of(upper_ascii(drive) - '@', out.text(), static_cast<int>(size));
  }
  if (dir == nullptr) return -1;
  out.adopt();
  if (drive != 0) out.text()[0] = drive;
  if (out.back() != '\\' && !out.push_separator()) return -1;
  return 0;
}

/// Appends the components of `rest` to a text that ends in a backslash; `root` is the length of
/// its root. False on an empty component, ".." at the root, or a text that does not fit.
bool append_components(std::string_view rest, size_t root, Composer& out) {
  while (!rest.empty()) {
    size_t end = 0;
    while (end < rest.size() && !is_separator(rest[end])) ++end;
    std::string_view component = rest.substr(0, end);
    rest.remove_prefix(end < rest.size() ? end + 1 : end);
    if (component.empty()) return false;
    if (component == ".") continue;
    if (component == "..") {
      if (!out.drop_component(root)) return false;
      continue;
    }
    if (!out.append(component) || !out.push_separator()) return false;
  }
  return true;
}

bool is_drive_root(const Composer& out) {
  return out.size() == 3 && out.text()[1] == ':' && out.text()[2] == '\\';
}

}  // namespace

char* compose_full_path(char* result, std::string_view path, size_t size) {
  if (size == 0) return nullptr;
  Composer out(result, size);
  if (path.empty()) return dos::machine().current_dir(result, static_cast<int>(size));

  size_t consumed = 0;
  size_t root = 0;
  if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
    consumed = copy_network_root(path, out);
    if (consumed == 0) return nullptr;
    root = out.size();
  } else {
    char drive = 0;
    if (path.size() >= 2 && path[1] == ':') {
      drive = path[0];
      path.remove_prefix(2);
    }
    int used = start_drive_path(path, drive, out, size);
    if (used < 0) return nullptr;
    consumed = static_cast<size_t>(used);
    root = 3;
  }
  if (!append_components(path.substr(consumed), root, out)) return nullptr;
  if (out.back() == '\\' && !is_drive_root(out)) out.truncate(out.size() - 1);
  return out.terminated() ? result : nullptr;
}

}  // namespace paths
