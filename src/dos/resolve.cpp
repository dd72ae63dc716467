// DOS paths made canonical in DOS terms, then resolved beneath their drive's mount through the
// folders' names and aliases.
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "dos/machine_impl.h"
#include "dos/names.h"
#include "dos/wildcard.h"

namespace dos {

namespace {

// Splits the text after the drive and root into components at backslashes (slashes count as
// backslashes). An empty component inside the path is refused; an empty last one (a trailing
// backslash) is dropped and noted.
bool split_components(std::string_view rest, std::vector<std::string_view>& out, bool& trailing) {
  trailing = false;
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = rest.size();
    std::string_view part = rest.substr(start, end - start);
    const bool at_end = end == rest.size();
    if (part.empty()) {
      if (!at_end) return false;
      trailing = !out.empty() || start > 0;
      break;
    }
    out.push_back(part);
    if (at_end) break;
    start = end + 1;
  }
  return true;
}

// Applies `parts` to the folders `comps` as DOS does: "." stays, ".." goes up (never above the
// root), a name is parsed as DOS parses it. `last_named`: the last part was a name. Status.
int apply_components(const std::vector<std::string_view>& parts, bool wild_last, bool trailing,
                     std::vector<std::string>& comps, bool& last_named) {
  last_named = false;
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool is_last = i + 1 == parts.size();
    last_named = false;
    if (parts[i] == ".") continue;
    if (parts[i] == "..") {
      if (comps.empty()) return kPathNotFound;
      comps.pop_back();
      continue;
    }
    std::string name;
    if (!parse_dos_component(parts[i], is_last && wild_last && !trailing, name))
      return is_last && !trailing ? kFileNotFound : kPathNotFound;
    comps.push_back(std::move(name));
    last_named = is_last;
  }
  return 0;
}

}  // namespace

int Machine::Impl::canonicalise(std::string_view path, bool wild_last, DosPath& out) const {
  out = DosPath{};
  if (path.empty()) return kPathNotFound;
  int index = current;
  if (path.size() >= 2 && path[1] == ':') {
    const char letter =
        static_cast<char>(path[0] >= 'a' && path[0] <= 'z' ? path[0] - 32 : path[0]);
    if (letter < 'A' || letter > 'Z') return kPathNotFound;
    index = letter - 'A';
    path.remove_prefix(2);
  }
  const DriveState& drive = drives[index];
  if (!drive.mounted) return kPathNotFound;
  out.drive = static_cast<char>('A' + index);
  std::vector<std::string> comps;
  if (!path.empty() && (path[0] == '\\' || path[0] == '/')) {
    path.remove_prefix(1);
  } else {
    comps = drive.cwd;
  }
  std::vector<std::string_view> parts;
  if (!split_components(path, parts, out.trailing_separator)) return kPathNotFound;
  bool last_named = false;
  if (const int st = apply_components(parts, wild_last, out.trailing_separator, comps, last_named))
    return st;
  if (!comps.empty()) {
    out.last = std::move(comps.back());
    comps.pop_back();
  }
  // A path ending in "." or ".." names a folder, like one ending in a backslash.
  if (!parts.empty() && !last_named) out.trailing_separator = !out.last.empty();
  out.dirs = std::move(comps);
  if (out.text().size() > kMaxDosPath) return kPathNotFound;
  return 0;
}

namespace {

// Opens folder `name` of the folder `parent_fd` (one component, not a link), O_PATH. A link, or a
// kernel that refuses the single-step form, is resolved from the root instead.
int open_child_folder(int parent_fd, const std::string& name, int root_fd, const std::string& rel) {
  open_how how{};
  how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  const long fd = syscall(SYS_openat2, parent_fd, name.c_str(), &how, sizeof how);
  if (fd >= 0) return static_cast<int>(fd);
  if (errno != ELOOP && errno != EAGAIN && errno != ENOSYS) return -errno;
  return open_beneath(root_fd, rel, O_PATH | O_DIRECTORY);
}

}  // namespace

int Machine::Impl::open_folder(char drive, const std::vector<std::string>& dirs, FolderRef& out) {
  DriveState& d = drives[drive - 'A'];
  if (!d.has_media()) return kPathNotFound;
  out.root_fd = out.fd = d.root.get();
  out.rel.clear();
  out.owned.reset();
  if (fstat(out.fd, &out.st) != 0) return dos_error_from_errno(errno, kPathNotFound);
  out.parent_st = out.st;
  for (const std::string& dir : dirs) {
    const FolderNames* folder = names.get(out.fd, out.st);
    if (!folder) return dos_error_from_errno(errno, kPathNotFound);
    const CachedName* entry = folder->find(dir);
    if (!entry) return kPathNotFound;
    std::string rel = join_rel(out.rel, entry->host);
    const int fd = open_child_folder(out.fd, entry->host, out.root_fd, rel);
    if (fd < 0) return dos_error_from_errno(-fd, kPathNotFound);
    out.owned.reset(fd);
    out.fd = fd;
    out.rel = std::move(rel);
    out.parent_st = out.st;
    if (fstat(fd, &out.st) != 0) return dos_error_from_errno(errno, kPathNotFound);
  }
  return 0;
}

namespace {

// The type of entry `host` of the folder `dir` as DOS sees it: a link is followed beneath the
// root. Fills `st`; false when it is neither a regular file nor a folder (or is gone).
bool stat_visible(const FolderRef& dir, const std::string& host, struct stat& st, bool& is_link) {
  is_link = false;
  if (fstatat(dir.fd, host.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (S_ISLNK(st.st_mode)) {
    is_link = true;
    UniqueFd target(open_beneath(dir.root_fd, join_rel(dir.rel, host), O_PATH));
    if (!target.valid() || fstat(target.get(), &st) != 0) return false;
  }
  return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode);
}

}  // namespace

int Machine::Impl::locate(std::string_view path, Location& out) {
  out = Location{};
  DosPath p;
  if (const int st = canonicalise(path, false, p); st != 0) return st;
  FolderRef dir;
  if (const int st = open_folder(p.drive, p.dirs, dir); st != 0) return st;
  out.drive = p.drive;
  out.dos_path = p.text();
  out.root_fd = dir.root_fd;
  out.parent_rel = dir.rel;
  if (p.last.empty()) {  // the root
    out.exists = out.is_dir = true;
    return 0;
  }
  const FolderNames* folder = names.get(dir.fd, dir.st);
  if (!folder) return dos_error_from_errno(errno, kPathNotFound);
  const CachedName* entry = folder->find(p.last);
  struct stat st {};
  if (!entry) {
    out.host_name = p.last;
    out.occupied = fstatat(dir.fd, p.last.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  } else {
    out.host_name = entry->host;
    out.exists = stat_visible(dir, entry->host, st, out.is_link);
    out.is_dir = out.exists && S_ISDIR(st.st_mode);
    out.occupied = !out.exists;
  }
  if (p.trailing_separator && out.exists && !out.is_dir) return kPathNotFound;
  return 0;
}

}  // namespace dos
