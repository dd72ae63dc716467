#include "dos/attributes.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dos/machine_impl.h"

namespace dos {

namespace {

constexpr uint8_t kStoredBits = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive;
constexpr uint32_t kValidAttrib = 0x1;  // valid-flags bit of the binary form: attrib is set

uint32_t le32(std::string_view v, size_t at) {
  uint32_t x = 0;
  for (int i = 3; i >= 0; --i) x = (x << 8) | static_cast<unsigned char>(v[at + i]);
  return x;
}

uint16_t le16(std::string_view v, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(v[at]) |
                               (static_cast<unsigned char>(v[at + 1]) << 8));
}

std::optional<unsigned> parse_hex_text(std::string_view text) {
  if (text.size() < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return std::nullopt;
  unsigned value = 0;
  for (char c : text.substr(2)) {
    const int d = (c >= '0' && c <= '9')   ? c - '0'
                  : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                  : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                           : -1;
    if (d < 0 || value > 0xFFFFFF) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(d);
  }
  return value;
}

// The binary form after the text: the text's NUL, padding to 2, a 16-bit version and the same
// number again as the union's level, padding to 4, then (versions 3 to 5) 32-bit valid flags and
// the 32-bit attribute.
std::optional<unsigned> parse_binary(std::string_view value, size_t text_end) {
  size_t at = (text_end + 1 + 1) & ~size_t{1};
  if (at + 4 > value.size()) return std::nullopt;
  const uint16_t version = le16(value, at);
  const uint16_t level = le16(value, at + 2);
  if (version != level || version < 3 || version > 5) return std::nullopt;
  at = (at + 4 + 3) & ~size_t{3};
  if (at + 8 > value.size()) return std::nullopt;
  if (!(le32(value, at) & kValidAttrib)) return std::nullopt;
  return le32(value, at + 4);
}

}  // namespace

std::optional<unsigned> parse_dos_attrib(std::string_view value) {
  const size_t nul = value.find('\0');
  const std::string_view text = value.substr(0, nul);
  if (nul != std::string_view::npos) {
    if (auto bin = parse_binary(value, nul)) return bin;
  }
  return parse_hex_text(text);
}

std::string format_dos_attrib(unsigned attrib) {
  char text[16];
  const int n = std::snprintf(text, sizeof text, "0x%x", attrib);
  return std::string(text, static_cast<size_t>(n) + 1);  // with the NUL, as Samba stores it
}

uint8_t attributes_of(const struct stat& st, std::string_view host_name,
                      std::optional<unsigned> stored) {
  const bool dir = S_ISDIR(st.st_mode);
  const bool owner_cannot_write = !(st.st_mode & S_IWUSR);
  uint8_t a = dir ? kAttrDirectory : 0;
  if (stored) {
    // A file's read-only is its permissions alone; a folder's is also the stored bit.
    a |= static_cast<uint8_t>(*stored & (dir ? kStoredBits : kStoredBits & ~kAttrReadOnly));
  } else {
    if (!dir) a |= kAttrArchive;
    if (!host_name.empty() && host_name[0] == '.') a |= kAttrHidden;
  }
  if (owner_cannot_write) a |= kAttrReadOnly;
  return a;
}

std::optional<unsigned> read_stored_attrib(const char* proc_path, bool follow) {
  char value[256];
  const ssize_t n = follow ? getxattr(proc_path, kDosAttribXattr, value, sizeof value)
                           : lgetxattr(proc_path, kDosAttribXattr, value, sizeof value);
  if (n <= 0) return std::nullopt;
  return parse_dos_attrib(std::string_view(value, static_cast<size_t>(n)));
}

namespace {

#ifndef SYS_getxattrat
constexpr long SYS_getxattrat = 464;  // Linux 6.13 and later
#endif

// The argument block of getxattrat.
struct XattrArgs {
  uint64_t value;
  uint32_t size;
  uint32_t flags;
};

std::atomic<bool> g_no_getxattrat{false};

}  // namespace

std::optional<unsigned> read_stored_attrib_at(int dir_fd, const std::string& name) {
  char value[256];
  if (!g_no_getxattrat.load(std::memory_order_relaxed)) {
    XattrArgs args{reinterpret_cast<uintptr_t>(value), sizeof value, 0};
    const long n = syscall(SYS_getxattrat, dir_fd, name.c_str(), AT_SYMLINK_NOFOLLOW,
                           kDosAttribXattr, &args, sizeof args);
    if (n > 0) return parse_dos_attrib(std::string_view(value, static_cast<size_t>(n)));
    if (n == 0 || errno != ENOSYS) return std::nullopt;
    g_no_getxattrat.store(true, std::memory_order_relaxed);
  }
  // The folder's descriptor names the very folder: its /proc link and the one name below it
  // (not followed) reach the entry itself.
  const std::string path = "/proc/self/fd/" + std::to_string(dir_fd) + "/" + name;
  return read_stored_attrib(path.c_str(), false);
}

namespace {

std::string proc_path_of(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace

int Machine::Impl::read_attributes(const Location& loc, uint8_t& attrib) {
  attrib = 0;
  if (!loc.exists) return kFileNotFound;
  UniqueFd fd(open_beneath(loc.root_fd, loc.rel(), O_PATH));
  if (!fd.valid()) return dos_error_from_errno(-fd.get());
  struct stat st {};
  if (fstat(fd.get(), &st) != 0) return dos_error_from_errno(errno);
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return kFileNotFound;
  const std::string proc = proc_path_of(fd.get());
  attrib = attributes_of(st, loc.host_name, read_stored_attrib(proc.c_str(), true));
  return 0;
}

bool Machine::Impl::is_read_only(const Location& loc) {
  uint8_t attrib = 0;
  return loc.exists && !loc.is_dir && read_attributes(loc, attrib) == 0 && (attrib & kAttrReadOnly);
}

namespace {

// Stores `bits` in user.DOSATTRIB of the inode at `proc`. A non-root owner cannot change the
// extended attributes of an entry it cannot write: write permission is given back for the moment.
int store_xattr(const std::string& proc, const struct stat& st, unsigned bits) {
  const std::string value = format_dos_attrib(bits);
  const bool lend_write = !(st.st_mode & S_IWUSR);
  if (lend_write) chmod(proc.c_str(), (st.st_mode & 07777) | S_IWUSR);
  const int rc = setxattr(proc.c_str(), kDosAttribXattr, value.data(), value.size(), 0);
  const int err = errno;
  if (lend_write) chmod(proc.c_str(), st.st_mode & 07777);
  return rc == 0 ? 0 : err;
}

}  // namespace

int Machine::Impl::write_attributes(const Location& loc, uint8_t attrib) {
  if (!loc.exists || loc.is_root()) return loc.exists ? kAccessDenied : kFileNotFound;
  UniqueFd fd(open_beneath(loc.root_fd, loc.rel(), O_PATH));
  if (!fd.valid()) return dos_error_from_errno(-fd.get());
  struct stat st {};
  if (fstat(fd.get(), &st) != 0) return dos_error_from_errno(errno);
  const bool dir = S_ISDIR(st.st_mode);
  if (!dir && !S_ISREG(st.st_mode)) return kFileNotFound;
  const std::string proc = proc_path_of(fd.get());
  const unsigned bits = (attrib & kStoredBits) | (dir ? kAttrDirectory : 0);
  int status = 0;
  if (const int err = store_xattr(proc, st, bits); err != 0) {
    // Without extended attributes only what the defaults give can be had.
    const uint8_t plain = attributes_of(st, loc.host_name, std::nullopt);
    const uint8_t mask = kAttrHidden | kAttrSystem | kAttrArchive | (dir ? kAttrReadOnly : 0);
    if ((plain & mask) != (attrib & mask)) status = dos_error_from_errno(err);
  }
  if (!dir) {
    const mode_t mode = st.st_mode & 07777;
    const mode_t want = (attrib & kAttrReadOnly) ? mode & ~mode_t{0222} : mode | S_IWUSR;
    if (want != mode && chmod(proc.c_str(), want) != 0 && status == 0)
      status = dos_error_from_errno(errno);
  }
  return status;
}

}  // namespace dos
