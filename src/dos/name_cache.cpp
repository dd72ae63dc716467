#include "dos/name_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "dos/names.h"

namespace dos {

namespace {

struct LinuxDirent64 {
  ino64_t d_ino;
  off64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[];
};

bool same_time(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// A copy read less than this after the folder's last change is not trusted at its next use.
constexpr int64_t kRacyWindowNs = 100'000'000;

bool changed_lately(const timespec& t) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const int64_t age = (now.tv_sec - t.tv_sec) * 1'000'000'000LL + (now.tv_nsec - t.tv_nsec);
  return age < kRacyWindowNs;
}

bool may_be_visible(unsigned char type) {
  return type == DT_REG || type == DT_DIR || type == DT_LNK || type == DT_UNKNOWN;
}

}  // namespace

const CachedName* FolderNames::find(std::string_view dos_name) const {
  auto it = std::lower_bound(entries.begin(), entries.end(), dos_name,
                             [](const CachedName& e, std::string_view n) { return e.dos < n; });
  return (it != entries.end() && it->dos == dos_name) ? &*it : nullptr;
}

bool read_folder_names(int dir_fd, std::vector<CachedName>& out) {
  // The folder may be open O_PATH only: its entries are read through a descriptor of its own.
  const int fd = openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  std::vector<NamedEntry> named;
  alignas(8) char buf[64 * 1024];
  for (;;) {
    const long n = syscall(SYS_getdents64, fd, buf, sizeof buf);
    if (n < 0) {
      const int err = errno;
      close(fd);
      errno = err;
      return false;
    }
    if (n == 0) break;
    for (long pos = 0; pos < n;) {
      auto* d = reinterpret_cast<LinuxDirent64*>(buf + pos);
      pos += d->d_reclen;
      if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
      if (may_be_visible(d->d_type)) named.push_back({d->d_name, {}});
    }
  }
  close(fd);
  assign_dos_names(named);
  out.clear();
  out.reserve(named.size());
  for (NamedEntry& e : named) {
    if (e.dos.empty()) continue;
    CachedName c;
    c.fcb = fcb_of_name(e.dos);
    c.host = std::move(e.host);
    c.dos = std::move(e.dos);
    out.push_back(std::move(c));
  }
  std::sort(out.begin(), out.end(),
            [](const CachedName& a, const CachedName& b) { return a.dos < b.dos; });
  return true;
}

NameCache::NameCache(size_t max_folders, size_t max_entries)
    : max_folders_(max_folders), max_entries_(max_entries) {}

const FolderNames* NameCache::get(int dir_fd, const struct stat& st) {
  const Key key{st.st_dev, st.st_ino};
  auto found = index_.find(key);
  if (found != index_.end()) {
    FolderNames& f = *found->second;
    if (!f.racy && same_time(f.mtime, st.st_mtim) && same_time(f.ctime, st.st_ctim)) {
      lru_.splice(lru_.begin(), lru_, found->second);
      return &f;
    }
    entries_ -= f.entries.size();
    lru_.erase(found->second);
    index_.erase(found);
  }
  FolderNames f;
  f.dev = st.st_dev;
  f.ino = st.st_ino;
  // The times come from the fstat made before the folder is read: a change made while it is
  // read makes them stale, so the copy is read again next time.
  f.mtime = st.st_mtim;
  f.ctime = st.st_ctim;
  f.racy = changed_lately(st.st_mtim) || changed_lately(st.st_ctim);
  if (!read_folder_names(dir_fd, f.entries)) return nullptr;
  entries_ += f.entries.size();
  lru_.push_front(std::move(f));
  index_[key] = lru_.begin();
  evict();
  return &lru_.front();
}

void NameCache::evict() {
  // The folder just read (at the front) always stays, however large.
  while (lru_.size() > 1 && (lru_.size() > max_folders_ || entries_ > max_entries_)) {
    FolderNames& victim = lru_.back();
    entries_ -= victim.entries.size();
    index_.erase(Key{victim.dev, victim.ino});
    lru_.pop_back();
  }
}

size_t NameCache::memory_bytes() const {
  size_t bytes = lru_.size() * (sizeof(FolderNames) + 64);
  for (const FolderNames& f : lru_) {
    bytes += f.entries.capacity() * sizeof(CachedName);
    for (const CachedName& e : f.entries) {
      if (e.host.capacity() > 15) bytes += e.host.capacity() + 1;
      if (e.dos.capacity() > 15) bytes += e.dos.capacity() + 1;
    }
  }
  return bytes;
}

}  // namespace dos
