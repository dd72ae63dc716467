// kar_fullpath, kar_makepath and kar_splitpath: path names composed and taken apart without
// touching the disk (beyond the current directories that a full path starts from).
#include "paths/path_functions.h"

#include "paths/arguments.h"
#include "paths/full_path.h"
#include "paths/path_parts.h"
#include "paths/text_ops.h"

namespace {

/// Reads the string argument `node` upper-cased into `buf` (a path buffer). False for a missing
/// or non-string argument, or a text that the buffer does not hold.
bool read_path_arg(const resbuf* node, char (&buf)[paths::kPathBufferSize]) {
  const char* text = paths::string_arg(node);
  return text != nullptr && paths::copy_upper(text, buf, sizeof buf);
}

int return_nil() {
  ads_retnil();
  return RTNORM;
}

}  // namespace

int kar_fullpath(resbuf* args) {
  char path[paths::kPathBufferSize];
  if (!read_path_arg(args, path) || !paths::is_last(args)) return return_nil();
  paths::normalize_slashes(path);
  char full[paths::kPathBufferSize];
  if (paths::compose_full_path(full, path, sizeof full) == nullptr) return return_nil();
  ads_retstr(full);
  return RTNORM;
}

int kar_makepath(resbuf* args) {
  char parts[4][paths::kPathBufferSize];
  const resbuf* node = args;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) node = node->rbnext;
    if (!read_path_arg(node, parts[i])) return return_nil();
  }
  if (!paths::is_last(node)) return return_nil();
  char path[paths::kPathBufferSize];
  // A result that the path buffer does not hold is refused rather than cut.
  if (!paths::make_path(path, sizeof path, parts[0], parts[1], parts[2], parts[3]))
    return return_nil();
  paths::normalize_slashes(path);
  ads_retstr(path);
  return RTNORM;
}

int kar_splitpath(resbuf* args) {
  char path[paths::kPathBufferSize];
  if (!read_path_arg(args, path) || !paths::is_last(args)) return return_nil();
  paths::normalize_slashes(path);
  paths::PathParts parts = paths::split_path(path);
  // The parts are cut from the path buffer, so each is copied into a text of its own.
  char drive[3], dir[paths::kMaxPartLength + 1], name[paths::kMaxPartLength + 1],
      ext[paths::kMaxPartLength + 1];
  auto copy = [](std::string_view part, char* out) {
    part.copy(out, part.size());
    out[part.size()] = '\0';
  };
  copy(parts.drive, drive);
  copy(parts.dir, dir);
  copy(parts.name, name);
  copy(parts.ext, ext);
  resbuf* list = ads_buildlist(RTSTR, drive, RTSTR, dir, RTSTR, name, RTSTR, ext, 0);
  ads_retlist(list);  // null, for want of memory, gives nil
  ads_relrb(list);
  return RTNORM;
}
