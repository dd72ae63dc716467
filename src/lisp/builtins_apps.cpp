// xload, xunload and ads: the applications as LISP sees them.
#include "lisp/apps.h"
#include "lisp/functions.h"
#include "lisp/interp.h"

namespace lisp {

namespace {

// (xload name [onfailure]) and (xunload name [onfailure]): the name, or onfailure if given.
bool b_xload(Interp& in, Args a, Value& out) {
  const std::string* name = nullptr;
  if (!want_string(in, a[0], name)) return false;
  std::string why;
  const std::string copy = *name;
  if (in.apps().load(in, copy, why)) {
    out = a[0];
    return true;
  }
  if (a.size() > 1) {
    out = a[1];
    return true;
  }
  return in.fail(why);
}

bool b_xunload(Interp& in, Args a, Value& out) {
  const std::string* name = nullptr;
  if (!want_string(in, a[0], name)) return false;
  std::string why;
  const std::string copy = *name;
  if (in.apps().unload(in, copy, why)) {
    out = a[0];
    return true;
  }
  if (a.size() > 1) {
    out = a[1];
    return true;
  }
  return in.fail(why);
}

bool b_ads(Interp& in, Args, Value& out) {
  out = in.apps().names();
  return true;
}

const BuiltinDef kAppBuiltins[] = {
    {"xload", b_xload, 1, 2},
    {"xunload", b_xunload, 1, 2},
    {"ads", b_ads, 0, 0},
};

}  // namespace

void install_app_builtins(Interp& in) {
  in.define(kAppBuiltins);
}

}  // namespace lisp
