// xload, xunload and ads: the applications as LISP sees them.
#include "lisp/apps.h"
#include "lisp/functions.h"
#include "lisp/interp.h"

namespace lisp {

namespace {

/// Loads or unloads the application named by a[0] through `act` (Apps::load or Apps::unload):
/// the name on success; on failure a[1] where given, else the error.
bool load_or_unload(Interp& in, Args a, Value& out,
                    bool (Apps::*act)(Interp&, const std::string&, std::string&)) {
  const std::string* name = nullptr;
  if (!want_string(in, a[0], name)) return false;
  std::string why;
  const std::string copy = *name;
  if ((in.apps().*act)(in, copy, why)) {
    out = a[0];
    return true;
  }
  if (a.size() > 1) {
    out = a[1];
    return true;
  }
  return in.fail(why);
}

// (xload name [onfailure]) and (xunload name [onfailure]).
bool b_xload(Interp& in, Args a, Value& out) { return load_or_unload(in, a, out, &Apps::load); }

bool b_xunload(Interp& in, Args a, Value& out) {
  return load_or_unload(in, a, out, &Apps::unload);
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
