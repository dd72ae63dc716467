// kar_dir and kar_subdir: the names of the files that match a pattern, and of the subdirectories
// of one directory, as LISP lists of strings.
#include "files/listing.h"

#include <cstring>
#include <string_view>

#include "dos/machine.h"
#include "dos/records.h"
#include "files/string_list.h"
#include "paths/arguments.h"
#include "paths/full_path.h"
#include "paths/text_ops.h"

namespace {

/// An 8.3 name and its terminator: the size of the find record's name field.
constexpr size_t kNameBlockSize = 13;

int return_nil() {
  ads_retnil();
  return RTNORM;
}

/// Reads the optional single string argument upper-cased into `buf`. False for a non-string
/// first argument, a second argument, or a text that the path buffer does not hold.
bool read_optional_path(const resbuf* args, char (&buf)[paths::kPathBufferSize], bool& given) {
  given = args != nullptr;
  if (!given) return true;
  const char* text = paths::string_arg(args);
  return text != nullptr && paths::is_last(args) && paths::copy_upper(text, buf, sizeof buf);
}

/// Runs find-first and find-next over `pattern` with `attrib` and adds each name that `keep`
/// accepts, then hands the list over. Any shortage gives nil: never a partial list.
template <typename Keep>
int list_names(const char* pattern, unsigned attrib, Keep keep) {
  files::StringList list(kNameBlockSize);
  if (!list.ok()) return return_nil();
  dos::Machine& machine = dos::machine();
  dos::FindRecord rec;
  if (machine.find_first(pattern, attrib, rec) != 0) return return_nil();
  do {
    if (keep(rec) && list.add(rec.name) != files::AddResult::Added) {
      list.release();
      return return_nil();
    }
  } while (machine.find_next(rec) == 0);
  list.hand_over();
  return RTNORM;
}

}  // namespace

int kar_dir(resbuf* args) {
  char pattern[paths::kPathBufferSize];
  bool given = false;
  if (!read_optional_path(args, pattern, given)) return return_nil();
  if (!given) std::strcpy(pattern, "*.*");
  // Mask 0: ordinary files only (read-only and archive ones included).
  return list_names(pattern, 0, [](const dos::FindRecord&) { return true; });
}

int kar_subdir(resbuf* args) {
  char arg[paths::kPathBufferSize] = "";
  bool given = false;
  if (!read_optional_path(args, arg, given)) return return_nil();
  char pattern[paths::kPathBufferSize];
  if (paths::compose_full_path(pattern, arg, sizeof pattern) == nullptr) return return_nil();
  // A drive root ("C:\") already ends in its backslash.
  std::string_view wildcard = std::strlen(pattern) == 3 ? "*.*" : "\\*.*";
  size_t len = std::strlen(pattern);
  if (len + wildcard.size() >= sizeof pattern) return return_nil();
  std::memcpy(pattern + len, wildcard.data(), wildcard.size() + 1);
  // Kept on purpose: the attribute byte must be exactly 16, so a subdirectory that also has the
  // read-only or archive bit is not listed. Callers rely on this. Only "." itself is left out;
  // ".." is listed wherever the system returns it.
  return list_names(pattern, dos::kAttrDirectory, [](const dos::FindRecord& rec) {
    return rec.attrib == dos::kAttrDirectory && std::strcmp(rec.name, ".") != 0;
  });
}
