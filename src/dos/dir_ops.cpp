// The file and folder services by name: remove, rename, make, change and remove folders,
// attributes and the last-write time.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "dos/dos_time.h"
#include "dos/machine_impl.h"

namespace dos {

namespace {

// The DOS components of canonical path "C:\A\B" ({"A", "B"}; none for a root).
std::vector<std::string> components_of(const std::string& dos_path) {
  std::vector<std::string> out;
  size_t start = 3;
  while (start < dos_path.size()) {
    size_t end = dos_path.find('\\', start);
    if (end == std::string::npos) end = dos_path.size();
    out.push_back(dos_path.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// The canonical DOS path of the folder holding `loc`.
std::string parent_dos_path(const Location& loc) {
  const size_t cut = loc.dos_path.rfind('\\');
  return loc.dos_path.substr(0, cut < 3 ? 3 : cut);
}

// True when drive `d`'s current directory is `dirs` or lies below it.
bool cwd_within(const DriveState& d, const std::vector<std::string>& dirs) {
  if (d.cwd.size() < dirs.size()) return false;
  for (size_t i = 0; i < dirs.size(); ++i)
    if (d.cwd[i] != dirs[i]) return false;
  return true;
}

}  // namespace

int Machine::remove_file(std::string_view path) {
  Impl& m = *impl_;
  Location loc;
  if (const int st = m.locate(path, loc); st != 0) return m.flag(st);
  if (!loc.exists) return m.flag(kFileNotFound);
  if (loc.is_dir) return m.flag(kAccessDenied);
  // Linux lets anyone who may write the folder unlink a file it cannot write; DOS does not.
  if (m.is_read_only(loc)) return m.flag(kAccessDenied);
  UniqueFd parent(open_parent(loc));
  if (!parent.valid()) return m.flag(dos_error_from_errno(-parent.get(), kPathNotFound));
  if (unlinkat(parent.get(), loc.host_name.c_str(), 0) != 0)
    return m.flag(dos_error_from_errno(errno));
  return 0;
}

int Machine::rename(std::string_view old_path, std::string_view new_path) {
  Impl& m = *impl_;
  Location from, to;
  if (const int st = m.locate(old_path, from); st != 0) return m.flag(st);
  if (const int st = m.locate(new_path, to); st != 0) return m.flag(st);
  if (from.drive != to.drive) return m.flag(kNotSameDevice);
  if (!from.exists) return m.flag(kFileNotFound);
  if (from.is_root() || to.is_root() || to.exists || to.occupied) return m.flag(kAccessDenied);
  if (from.is_dir) {
    // A folder is renamed in place, never moved; nor is one renamed under a current directory.
    if (parent_dos_path(from) != parent_dos_path(to)) return m.flag(kAccessDenied);
    if (cwd_within(m.drives[from.drive - 'A'], components_of(from.dos_path)))
      return m.flag(kCurrentDirectory);
  }
  UniqueFd from_parent(open_parent(from));
  UniqueFd to_parent(open_parent(to));
  if (!from_parent.valid() || !to_parent.valid()) return m.flag(kPathNotFound);
  if (renameat2(from_parent.get(), from.host_name.c_str(), to_parent.get(), to.host_name.c_str(),
                RENAME_NOREPLACE) != 0) {
    return m.flag(errno == EEXIST ? kAccessDenied : dos_error_from_errno(errno));
  }
  return 0;
}

int Machine::make_dir(std::string_view path) {
  Impl& m = *impl_;
  Location loc;
  if (const int st = m.locate(path, loc); st != 0) return m.flag(st);
  if (loc.is_root() || loc.exists || loc.occupied) return m.flag(kAccessDenied);
  UniqueFd parent(open_parent(loc));
  if (!parent.valid()) return m.flag(dos_error_from_errno(-parent.get(), kPathNotFound));
  if (mkdirat(parent.get(), loc.host_name.c_str(), 0777) != 0)
    return m.flag(errno == EEXIST ? kAccessDenied : dos_error_from_errno(errno, kPathNotFound));
  return 0;
}

int Machine::change_dir(std::string_view path) {
  Impl& m = *impl_;
  Location loc;
  if (const int st = m.locate(path, loc); st != 0) return m.flag(st);
  if (!loc.exists || !loc.is_dir) return m.flag(kPathNotFound);
  m.drives[loc.drive - 'A'].cwd = components_of(loc.dos_path);
  return 0;
}

int Machine::remove_dir(std::string_view path) {
  Impl& m = *impl_;
  Location loc;
  if (const int st = m.locate(path, loc); st != 0) return m.flag(st);
  if (!loc.exists || !loc.is_dir) return m.flag(kPathNotFound);
  if (m.drives[loc.drive - 'A'].cwd == components_of(loc.dos_path))
    return m.flag(kCurrentDirectory);
  if (loc.is_root() || loc.is_link) return m.flag(kAccessDenied);
  uint8_t attrib = 0;
  if (m.read_attributes(loc, attrib) == 0 && (attrib & kAttrReadOnly)) return m.flag(kAccessDenied);
  UniqueFd parent(open_parent(loc));
  if (!parent.valid()) return m.flag(dos_error_from_errno(-parent.get(), kPathNotFound));
  if (unlinkat(parent.get(), loc.host_name.c_str(), AT_REMOVEDIR) != 0)
    return m.flag(errno == EEXIST ? kAccessDenied : dos_error_from_errno(errno, kPathNotFound));
  return 0;
}

int Machine::get_attributes(std::string_view path, unsigned& attrib) {
  Impl& m = *impl_;
  attrib = 0;
  Location loc;
  if (const int st = m.locate(path, loc); st != 0) return m.last_error = st;
  if (!loc.exists) return m.last_error = kFileNotFound;
  uint8_t a = 0;
  if (const int st = m.read_attributes(loc, a); st != 0) return m.last_error = st;
  attrib = a;
  return 0;
}

int Machine::set_attributes(std::string_view path, unsigned attrib) {
  Impl& m = *impl_;
  Location loc;
  if (const int st = m.locate(path, loc); st != 0) return m.last_error = st;
  if (!loc.exists) return m.last_error = kFileNotFound;
  // The volume-label bit is never set; the directory bit only stands where it is true.
  if ((attrib & ~unsigned{0x37}) || ((attrib & kAttrDirectory) && !loc.is_dir))
    return m.last_error = kAccessDenied;
  if (const int st = m.write_attributes(loc, static_cast<uint8_t>(attrib)); st != 0)
    return m.last_error = st;
  return 0;
}

int Machine::set_file_time(std::string_view path,
                           std::optional<std::pair<uint16_t, uint16_t>> date_time) {
  Impl& m = *impl_;
  Location loc;
  if (const int st = m.locate(path, loc); st != 0) return m.flag(st);
  if (!loc.exists) return m.flag(kFileNotFound);
  if (loc.is_root()) return m.flag(kAccessDenied);
  // As DOS's run-time library does it, the file is opened for writing first: a read-only file
  // keeps its time.
  if (m.is_read_only(loc)) return m.flag(kAccessDenied);
  tzset();  // local time as TZ says now
  uint16_t date = 0, time = 0;
  if (date_time) {
    date = date_time->first;
    time = date_time->second;
  } else {
    pack_host_time(m.services.virtual_now().tv_sec, date, time);
  }
  time_t when = 0;
  if (!unpack_to_host_time(date, time, when)) return m.flag(kAccessDenied);
  UniqueFd fd(open_beneath(loc.root_fd, loc.rel(), O_PATH));
  if (!fd.valid()) return m.flag(dos_error_from_errno(-fd.get()));
  const std::string proc = "/proc/self/fd/" + std::to_string(fd.get());
  const timespec times[2] = {{0, UTIME_OMIT}, {when, 0}};
  if (utimensat(AT_FDCWD, proc.c_str(), times, 0) != 0) return m.flag(dos_error_from_errno(errno));
  return 0;
}

}  // namespace dos
