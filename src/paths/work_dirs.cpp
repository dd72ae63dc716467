// kar_mkdir, kar_chdir, kar_rmdir and kar_pwdir: thin layers over the directory services of the
// DOS machine. They add the argument handling, the text normalisation and the choice of value.
#include "paths/work_dirs.h"

#include "dos/machine.h"
#include "paths/arguments.h"
#include "paths/text_ops.h"

namespace {

int return_nil() {
  ads_retnil();
  return RTNORM;
}

using DirService = int (dos::Machine::*)(std::string_view);

/// The procedure the three directory changers share: the argument upper-cased and with
/// backslashes, handed to `service`; on success that text, not made absolute, is the value.
int change_directories(resbuf* args, DirService service) {
  const char* text = paths::string_arg(args);
  char dir[paths::kDirBufferSize];
  // An argument that the directory buffer does not hold is refused rather than cut.
  if (text == nullptr || !paths::copy_upper(text, dir, sizeof dir)) return return_nil();
  paths::normalize_slashes(dir);
  if (!paths::is_last(args)) return return_nil();
  if ((dos::machine().*service)(dir) != 0) return return_nil();
  ads_retstr(dir);
  return RTNORM;
}

}  // namespace

int kar_mkdir(resbuf* args) { return change_directories(args, &dos::Machine::make_dir); }

int kar_chdir(resbuf* args) { return change_directories(args, &dos::Machine::change_dir); }

int kar_rmdir(resbuf* args) { return change_directories(args, &dos::Machine::remove_dir); }

int kar_pwdir(resbuf* args) {
  char dir[paths::kDirBufferSize];
  if (args == nullptr) {
    if (dos::machine().current_dir(dir, sizeof dir) == nullptr) return return_nil();
    ads_retstr(dir);
    return RTNORM;
  }
  const char* text = paths::string_arg(args);
  if (text == nullptr || !paths::is_last(args)) return return_nil();
  // Only the first character counts: its code minus 64 is the drive number, so an empty text
  // names no drive and '@' names the current one.
  int drive = static_cast<unsigned char>(paths::upper_ascii(text[0])) - 64;
  if (dos::machine().current_dir_of(drive, dir, sizeof dir) == nullptr) return return_nil();
  paths::normalize_slashes(dir);
  ads_retstr(dir);
  return RTNORM;
}
