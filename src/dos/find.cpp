// Find-first and find-next, in both forms: the matching entries of a folder, taken into a
// snapshot at find-first.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "dos/attributes.h"
#include "dos/dos_time.h"
#include "dos/machine_impl.h"
#include "dos/wildcard.h"

namespace dos {

namespace {

constexpr unsigned kExcluding = kAttrHidden | kAttrSystem | kAttrDirectory;

// DOS's rule: an entry with hidden, system or directory bits comes only if all of them are in the
// mask; read-only and archive never keep one out.
bool mask_admits(unsigned mask, uint8_t attrib) {
  return (attrib & kExcluding & ~mask) == 0;
}

FoundEntry entry_of(std::string_view name, uint8_t attrib, const struct stat& st) {
  FoundEntry e;
  std::memcpy(e.name, name.data(), name.size() < 12 ? name.size() : 12);
  e.attrib = attrib;
  pack_host_time(st.st_mtim.tv_sec, e.wr_date, e.wr_time);
  e.size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
  return e;
}

// The status and stored attributes of entry `host` of `dir`, a link followed beneath the root.
// False when it is neither a regular file nor a folder, or is gone.
bool read_entry(const FolderRef& dir, const std::string& host, struct stat& st,
                std::optional<unsigned>& stored) {
  if (fstatat(dir.fd, host.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (S_ISLNK(st.st_mode)) {
    UniqueFd target(open_beneath(dir.root_fd, join_rel(dir.rel, host), O_PATH));
    if (!target.valid() || fstat(target.get(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return false;
    stored = read_stored_attrib(("/proc/self/fd/" + std::to_string(target.get())).c_str(), true);
    return true;
  }
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return false;
  stored = read_stored_attrib_at(dir.fd, host);
  return true;
}

// "." and ".." of a folder that is not a root, when the pattern and the mask take them.
void add_dot_entries(const FolderRef& dir, const FcbName& pattern, unsigned mask,
                     std::vector<FoundEntry>& out) {
  if (!mask_admits(mask, kAttrDirectory)) return;
  if (fcb_match(pattern, fcb_of_name("."))) out.push_back(entry_of(".", kAttrDirectory, dir.st));
  if (fcb_match(pattern, fcb_of_name("..")))
    out.push_back(entry_of("..", kAttrDirectory, dir.parent_st));
}

}  // namespace

int Machine::Impl::find_first(std::string_view pattern, unsigned attrib, FindRecord& rec) {
  DosPath p;
  if (const int st = canonicalise(pattern, true, p); st != 0) return last_error = st;
  FolderRef dir;
  if (const int st = open_folder(p.drive, p.dirs, dir); st != 0) return last_error = st;
  // A mask of the volume label alone asks for the label, and the drives have none.
  if (p.last.empty() || attrib == kAttrVolume) return last_error = kNoMoreFiles;
  tzset();
  const FcbName fcb = fcb_of_pattern(p.last);
  std::vector<FoundEntry> found;
  if (!p.dirs.empty()) add_dot_entries(dir, fcb, attrib, found);
  const FolderNames* folder = names.get(dir.fd, dir.st);
  if (!folder) return last_error = dos_error_from_errno(errno, kPathNotFound);
  // A name without wildcards is looked up; a pattern is matched against every name.
  const bool wild = has_wildcard(p.last);
  const CachedName* only = wild ? nullptr : folder->find(p.last);
  const CachedName* begin = wild ? folder->entries.data() : only;
  const CachedName* end = wild ? begin + folder->entries.size() : only ? only + 1 : only;
  for (const CachedName* it = begin; it != end; ++it) {
    const CachedName& e = *it;
    if (!fcb_match(fcb, e.fcb)) continue;
    struct stat st {};
    std::optional<unsigned> stored;
    if (!read_entry(dir, e.host, st, stored)) continue;
    const uint8_t a = attributes_of(st, e.host, stored);
    if (p.trailing_separator && !(a & kAttrDirectory)) continue;
    if (mask_admits(attrib, a)) found.push_back(entry_of(e.dos, a, st));
  }
  if (found.empty()) return last_error = kNoMoreFiles;
  searches.start(std::move(found), rec);
  return 0;
}

int Machine::Impl::find_next(FindRecord& rec) {
  if (!searches.next(rec)) return last_error = kNoMoreFiles;
  return 0;
}

int Machine::find_first(std::string_view pattern, unsigned attrib, FindRecord& rec) {
  const int status = impl_->find_first(pattern, attrib, rec);
  // A record whose find-first failed walks nothing, whatever search it held before.
  if (status != 0) SearchTable::clear(rec);
  return status;
}

int Machine::find_next(FindRecord& rec) {
  return impl_->find_next(rec);
}

void Machine::designate(FindRecord* rec) {
  impl_->designated = rec;
}

bool Machine::find(std::string_view pattern, int next_flag, unsigned attrib) {
  FindRecord* rec = impl_->designated;
  if (!rec) return false;
  if (next_flag == 0) return find_first(pattern, attrib, *rec) == 0;
  return impl_->find_next(*rec) == 0;
}

}  // namespace dos
