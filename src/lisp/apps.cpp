// Loading, calling and unloading applications over their links.
#include "lisp/apps.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "lisp/child.h"
#include "lisp/convert.h"
#include "lisp/interp.h"

namespace lisp {

namespace {

// Runs each application as a child process and exchanges frames with it over a link. Loading
// starts the child, waits for its first RESULT and sends the load request, during which the child
// defines its functions; a call sends converted arguments and serves the child's frames until the
// RESULT arrives. Failures after the start, and unloading, end in one removal routine that stops
// the child, restores the symbols and destroys the record. Functions refer to their application by
// serial number rather than by pointer, so a function value kept after the unload is detected when
// called.
constexpr int16_t kRqXload = 100;
constexpr int16_t kRqXunld = 101;
constexpr int16_t kRsRslt = 1;
constexpr int16_t kRtNorm = 5100;
constexpr int16_t kRtError = -5001;
// How long an application may take to exit after CLOSE or a broken link.
constexpr int kGraceMs = 3000;

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The application's key: its file name without folders, in lower case.
std::string key_of(std::string_view name) {
  // "/opt/tools/Draw" gives "draw". A name ending in a slash gives an empty key, which load
  // refuses.
  size_t slash = name.rfind('/');
  return lower(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

bool executable_file(const std::string& path) {
  struct stat st {};
  // The regular-file test is needed because a directory can pass the X_OK check as well.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

const char* kind_name(wire::Kind k) {
  switch (k) {
    case wire::Kind::Request:
      return "REQUEST";
    case wire::Kind::DefunReply:
      return "DEFUN_REPLY";
    case wire::Kind::Close:
      return "CLOSE";
    case wire::Kind::Defun:
      return "DEFUN";
    case wire::Kind::Print:
      return "PRINT";
    case wire::Kind::Result:
      return "RESULT";
  }
  return "?";
}

// A name the application may define: printable, no blanks or brackets.
bool valid_function_name(std::string_view name) {
  if (name.empty()) return false;
  // Read as unsigned so that bytes above 127 are not negative; otherwise they would count as
  // blanks in the first comparison.
  for (unsigned char c : name)
    if (c <= ' ' || c == '(' || c == ')' || c == '\'' || c == '"' || c == ';' || c == 127)
      return false;
  return true;
}

}  // namespace

struct Apps::App {
  struct Defined {
    Symbol* symbol;
    Value before;  // the value the definition replaced
  };
  std::string name;  // as the caller gave it
  std::string key;
  // Copied into the functions the application defines; it ties them to this one load, so loading
  // the same file again does not revive old ones.
  uint32_t serial = 0;
  ChildProcess child;
  std::vector<Defined> functions;
};

Apps::Apps() = default;
Apps::~Apps() = default;

Apps::App* Apps::find(std::string_view key) const {
  for (const auto& a : apps_)
    if (a->key == key) return a.get();
  return nullptr;
}

Apps::App* Apps::find_serial(uint32_t serial) const {
  for (const auto& a : apps_)
    if (a->serial == serial) return a.get();
  return nullptr;
}

Value Apps::names() const {
  ListBuilder b;
  for (const auto& a : apps_) b.add(make_string(a->name));
  return b.take();
}

// Parses the payload a second time just for display. A malformed payload still gets its line,
// without details, and the error is dropped here because the real parser reports it.
void Apps::trace(const App& app, bool to_app, const wire::Frame& frame) const {
  if (!trace_) return;
  std::string detail;
  std::string error;
  int16_t code = 0, function = 0;
  wire::Chain chain;
  std::string text;
  switch (frame.kind) {
    case wire::Kind::Request:
      if (wire::parse_request(frame.payload, code, function, chain, error)) {
        detail = std::to_string(code);
        if (code == 102)
          detail += " function " + std::to_string(function) + " " + describe_chain(chain);
      }
      break;
    case wire::Kind::DefunReply:
    case wire::Kind::Result:
      if (frame.kind == wire::Kind::DefunReply
              ? wire::parse_status(frame.payload, code, error)
              : wire::parse_result(frame.payload, code, chain, error))
        detail = std::to_string(code) +
                 (frame.kind == wire::Kind::Result ? " " + describe_chain(chain) : "");
      break;
    case wire::Kind::Defun:
      if (wire::parse_defun(frame.payload, code, text, error))
        detail = std::to_string(code) + " " + text;
      break;
    case wire::Kind::Print:
      detail = describe_chain({wire::Node::str(frame.payload)});
      break;
    case wire::Kind::Close:
      break;
  }
  // Pushes out buffered standard output first, so that trace lines and printed text keep their
  // order on a shared terminal.
  std::fflush(stdout);
  std::fprintf(stderr, "[%s %s] %s %s\n", app.name.c_str(), to_app ? "<-" : "->",
               kind_name(frame.kind), detail.c_str());
}

// Traced before the write, so a frame that could not be sent shows up too. A false return comes
// without an error text; callers that report it supply their own.
bool Apps::send(App& app, const wire::Frame& frame) {
  trace(app, true, frame);
  return wire::write_frame(app.child.fd(), frame);
}

bool Apps::receive(App& app, wire::Frame& frame, std::string& error) {
  switch (wire::read_frame(app.child.fd(), frame, error)) {
    case wire::ReadStatus::Ok:
      trace(app, false, frame);
      return true;
    case wire::ReadStatus::Eof:
      error = "end of file on its link";
      return false;
    case wire::ReadStatus::Error:
      return false;
  }
  return false;
}

// A bad name does not break the link: the application gets an error status and may go on defining.
// False means a malformed payload or a reply that could not be sent.
bool Apps::handle_defun(Interp& in, App& app, const wire::Frame& frame, std::string& error) {
  int16_t code = 0;
  std::string name;
  if (!wire::parse_defun(frame.payload, code, name, error)) return false;
  const bool ok = valid_function_name(name);
  if (ok) {
    auto* fn = new Exsubr;
    Symbol* sym = in.intern(name);
    fn->name = sym->name;
    fn->app_serial = app.serial;
    fn->code = code;
    // The old value has to be saved before the next line overwrites it. If the application defines
    // one name twice, the second entry holds its own first function, which is why removal goes by
    // the first entry.
    app.functions.push_back(App::Defined{sym, sym->value});
    sym->value = Value(fn);
  }
  return send(app,
              wire::Frame{wire::Kind::DefunReply, wire::status_payload(ok ? kRtNorm : kRtError)});
}

// Serves the frames of one request until its RESULT: printed text goes out at once, in order.
bool Apps::exchange(Interp& in, App& app, int16_t& result_code, wire::Chain& value,
                    std::string& error) {
  for (;;) {
    wire::Frame frame;
    if (!receive(app, frame, error)) return false;
    switch (frame.kind) {
      case wire::Kind::Print:
        in.out().write(frame.payload);
        // Text that is being captured stays in the buffer for whoever collects it.
        if (!in.out().capturing()) in.out().flush();
        break;
      case wire::Kind::Defun:
        if (!handle_defun(in, app, frame, error)) return false;
        break;
      case wire::Kind::Result:
        // True means that a well-formed result came in, even one with an error code; the caller
        // has to check result_code.
        return wire::parse_result(frame.payload, result_code, value, error);
      default:
        error = std::string("unexpected ") + kind_name(frame.kind) + " frame";
        return false;
    }
  }
}

// Destroys app, so callers must not use the reference afterwards and copy the name beforehand if
// they need it. CLOSE is sent only when the link is still in step. The returned text tells how the
// child ended.
std::string Apps::remove(App& app, bool orderly) {
  if (orderly) send(app, wire::Frame{wire::Kind::Close, {}});
  std::string how = app.child.finish(kGraceMs);
  // Its functions go; a built-in or LISP function one had replaced comes back. The first
  // definition of a name holds what the name was before this application.
  std::vector<Symbol*> done;
  for (const App::Defined& d : app.functions) {
    if (std::find(done.begin(), done.end(), d.symbol) != done.end()) continue;
    done.push_back(d.symbol);
    const Value& v = d.symbol->value;
    // A symbol that was given another value since, by the user or by another application, keeps
    // it.
    if (!v.is(Tag::Exsubr) || v.as<Exsubr>()->app_serial != app.serial) continue;
    // A function of an application is not brought back, since that application may have been
    // unloaded in the meantime; the symbol gets an empty Value instead.
    d.symbol->value = d.before.is(Tag::Exsubr) ? Value() : d.before;
  }
  for (auto it = apps_.begin(); it != apps_.end(); ++it) {
    if (it->get() == &app) {
      apps_.erase(it);
      break;
    }
  }
  return how;
}

std::string Apps::locate(const std::string& name) const {
  // A name with a slash is taken as a path and not searched for. Others are tried folder by
  // folder, the first executable file wins, and an empty entry means the current folder.
  if (name.find('/') != std::string::npos) return executable_file(name) ? name : std::string();
  for (const std::string& dir : search_path_) {
    std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
    if (executable_file(candidate)) return candidate;
  }
  return {};
}

// The application's first word is the result of no request at all; then comes the load request.
bool Apps::open_link(Interp& in, App& app, std::string& why) {
  wire::Frame first;
  int16_t code = 0;
  wire::Chain value;
  std::string error;
  if (!receive(app, first, error) || first.kind != wire::Kind::Result ||
      !wire::parse_result(first.payload, code, value, error)) {
    // Empty here means that a frame was read but was of the wrong kind; the other failures have
    // set their own text.
    if (error.empty()) error = std::string("unexpected ") + kind_name(first.kind) + " frame";
    why = "its link did not open: " + error + " (" + remove(app, false) + ")";
    return false;
  }
  if (!send(app, wire::Frame{wire::Kind::Request, wire::request_payload(kRqXload)}) ||
      !exchange(in, app, code, value, error)) {
    if (error.empty()) error = "its link is broken";
    why = "link broken during the load request: " + error + " (" + remove(app, false) + ")";
    return false;
  }
  // A refusal leaves the link working, so the child is told to close in the normal way.
  if (code != kRsRslt) {
    remove(app, true);
    why = "the application refused the load request";
    return false;
  }
  return true;
}

bool Apps::load(Interp& in, const std::string& name, std::string& why) {
  const std::string key = key_of(name);
  std::string reason, path;
  // Compares keys, so "/a/Draw" counts as loaded when "draw" is, whatever folder each came from.
  if (!key.empty() && find(key))
    reason = "application already loaded";
  else if (key.empty() || (path = locate(name)).empty())
    reason = "no such application";
  if (reason.empty()) {
    auto app = std::make_unique<App>();
    app->name = name;
    app->key = key;
    app->serial = next_serial_++;
    if (app->child.start(path, child_stdout_to_stderr_, reason)) {
      App& a = *app;
      // Has to be in the list before the link opens, because a failure there makes remove() look
      // it up and destroy it. The reference stays valid across the move, as the pointer changes
      // hands and the object stays where it is.
      apps_.push_back(std::move(app));
      if (open_link(in, a, reason)) return true;
    }
  }
  why = "xload failed: " + name + ": " + reason;
  return false;
}

bool Apps::unload(Interp& in, const std::string& name, std::string& why) {
  App* app = find(key_of(name));
  if (!app) {
    why = "xunload failed: " + name + ": application not loaded";
    return false;
  }
  int16_t code = 0;
  wire::Chain value;
  std::string error;
  // The result code is not looked at: an application that refuses to unload is removed all the
  // same. A broken exchange just skips CLOSE.
  const bool orderly =
      send(*app, wire::Frame{wire::Kind::Request, wire::request_payload(kRqXunld)}) &&
      exchange(in, *app, code, value, error);
  remove(*app, orderly);
  return true;
}

void Apps::unload_all(Interp& in) {
  while (!apps_.empty()) {
    std::string ignored;
    // A copy, because unload destroys the record that holds the original. Each pass removes the
    // front application, so the loop ends.
    std::string name = apps_.front()->name;
    unload(in, name, ignored);
  }
}

bool Apps::call(Interp& in, const Exsubr& fn, Args args, Value& out) {
  App* app = find_serial(fn.app_serial);
  if (!app) return in.fail("no function definition: " + fn.name);
  wire::Chain chain;
  std::string error;
  // All arguments are converted before anything is sent, so one that cannot be passed fails the
  // call and leaves the application loaded.
  for (const Value& a : args)
    if (!append_argument(a, chain, error)) return in.fail(error);
  std::string request = wire::subr_payload(fn.code, chain);
  // write_frame would refuse this size as well, but that would be taken for a broken link and cost
  // the user the application.
  if (request.size() > wire::kMaxPayload) return in.fail("arguments too large for the link");
  int16_t code = 0;
  wire::Chain value;
  if (!send(*app, wire::Frame{wire::Kind::Request, std::move(request)}) ||
      !exchange(in, *app, code, value, error)) {
    const std::string name = app->name;
    if (error.empty()) error = "its link is broken";
    std::string how = remove(*app, false);
    return in.fail("application " + name + " failed during " + fn.name + ": " + error + " (" + how +
                   ")");
  }
  // Ctrl-C during the call takes effect now that its result is in.
  if (in.take_interrupt()) return false;
  // The link is still in step after an error result, so the application stays loaded.
  if (code != kRsRslt) return in.fail("ADS request error");  // RSERR, or any other code
  // A chain that forms no value is treated like a broken link: the application is removed without
  // CLOSE.
  if (!value_of_chain(in.symbols(), value, out, error)) {
    const std::string name = app->name;
    std::string how = remove(*app, false);
    return in.fail("application " + name + " failed during " + fn.name + ": " + error + " (" + how +
                   ")");
  }
  return true;
}

}  // namespace lisp
