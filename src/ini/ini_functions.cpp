// kar_getini and kar_setini: the LISP side of the INI lookup and update.
#include "ini/ini_functions.h"

#include <string_view>

#include "ini/ini_lookup.h"
#include "ini/ini_text.h"
#include "ini/ini_update.h"

namespace {

/// The texts of the first `count` nodes of `args`; false unless each exists, is a string and
/// fits its 260-byte buffer. Nodes after them are not looked at.
bool take_strings(const resbuf* args, std::string_view* out, int count) {
  for (int i = 0; i < count; ++i, args = args->rbnext) {
    if (args == nullptr || args->restype != RTSTR || args->resval.rstring == nullptr) return false;
    out[i] = args->resval.rstring;
    if (!ini::fits_argument(out[i])) return false;
  }
  return true;
}

}  // namespace

int kar_getini(resbuf* args) {
  std::string_view a[3];  // section, key, file name
  char result[ini::kArgSize];
  if (take_strings(args, a, 3) &&
      ini::lookup_ini_entry(a[0], a[1], "", result, sizeof result, a[2]) > 0) {
    ads_retstr(result);
  } else {
    ads_retnil();
  }
  return RTNORM;
}

int kar_setini(resbuf* args) {
  std::string_view a[4];  // section, key, value, file name
  if (take_strings(args, a, 4) && ini::update_ini_entry(a[0], a[1], a[2], a[3]) != 0) {
    ads_rett();
  } else {
    ads_retnil();
  }
  return RTNORM;
}
