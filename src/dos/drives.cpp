// The drive services: the current drive, each drive's current directory, free space.
#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "dos/machine_impl.h"

namespace dos {

namespace {

// "C:\DIR\SUB" of drive index `index`, a root "C:\".
std::string dir_text(int index, const DriveState& d) {
  DosPath p;
  p.drive = static_cast<char>('A' + index);
  if (!d.cwd.empty()) {
    p.dirs.assign(d.cwd.begin(), d.cwd.end() - 1);
    p.last = d.cwd.back();
  }
  return p.text();
}

char* copy_out(const std::string& text, char* buf, int size) {
  if (!buf || size <= 0 || text.size() + 1 > static_cast<size_t>(size)) return nullptr;
  std::memcpy(buf, text.c_str(), text.size() + 1);
  return buf;
}

}  // namespace

int Machine::current_drive() const {
  return impl_->current + 1;
}

int Machine::change_drive(int number) {
  if (number < 1 || number > 26 || !impl_->drives[number - 1].mounted)
    return impl_->flag(kInvalidDrive);
  impl_->current = number - 1;
  return 0;
}

char* Machine::current_dir(char* buf, int size) {
  return current_dir_of(0, buf, size);
}

char* Machine::current_dir_of(int number, char* buf, int size) {
  DriveState* d = impl_->drive_of_number(number);
  if (!d) {
    impl_->last_error = kInvalidDrive;
    return nullptr;
  }
  const int index = static_cast<int>(d - impl_->drives.data());
  char* out = copy_out(dir_text(index, *d), buf, size);
  if (!out) impl_->last_error = kAccessDenied;
  return out;
}

int Machine::disk_free(int number, DiskFree& out) {
  out = DiskFree{};
  DriveState* d = impl_->drive_of_number(number);
  if (!d) return impl_->last_error = kInvalidDrive;
  if (!d->has_media()) return impl_->last_error = kInvalidDrive;
  struct statvfs vfs {};
  if (fstatvfs(d->root.get(), &vfs) != 0) return impl_->last_error = dos_error_from_errno(errno);
  constexpr uint64_t kSector = 512;
  constexpr uint64_t kMaxClusters = 65535;
  const uint64_t total_sectors = static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize / kSector;
  const uint64_t free_sectors = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize / kSector;
  // The smallest power-of-two cluster of 1 to 64 sectors for which the total fits 65535 clusters;
  // a larger drive is shown, as DOS shows it, with both counts capped.
  uint64_t per_cluster = 1;
  while (per_cluster < 64 && total_sectors / per_cluster > kMaxClusters) per_cluster *= 2;
  out.total_clusters = static_cast<uint16_t>(std::min(total_sectors / per_cluster, kMaxClusters));
  out.avail_clusters = static_cast<uint16_t>(std::min(free_sectors / per_cluster, kMaxClusters));
  out.sectors_per_cluster = static_cast<uint16_t>(per_cluster);
  out.bytes_per_sector = static_cast<uint16_t>(kSector);
  return 0;
}

}  // namespace dos
