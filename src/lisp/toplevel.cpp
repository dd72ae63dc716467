// The top level.
#include "lisp/toplevel.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "lisp/printer.h"
#include "lisp/reader.h"

namespace lisp {

// Runs forms one at a time and packs each result into an Outcome that callers echo, report or stop
// on. eval_top clears the interpreter's error before and after a form, and tests for an exit
// first, so an exit is never taken for an error. run_text sends each form through it, while
// load_file calls eval directly and leaves a failure in the interpreter for its own caller to
// handle.
Outcome eval_top(Interp& in, const Value& form) {
  in.clear_error();
  Outcome o;
  o.ok = in.eval(form, o.value);
  if (in.exit_requested()) {
    o.ok = false;
    o.exit = true;
    return o;
  }
  if (!o.ok) {
    o.value = Value();
    o.error = in.error().message;
    o.handled = in.error().handled;
    if (o.error.empty()) o.error = "unknown error";
  }
  in.clear_error();
  return o;
}

void echo_value(Interp& in, const Value& v) {
  if (v.is(Tag::Sym) && v.as<Symbol>() == in.symbols().null_symbol()) return;
  in.out().fresh_line();
  in.out().write(prin1_text(v) + "\n");
  // Whoever reads the output through a pipe sees each value as soon as it is known.
  if (!in.out().capturing()) in.out().flush();
}

void report_error(Interp& in, const Outcome& o, bool on_stdout) {
  if (o.exit || o.handled) return;
  in.out().error_line(o.error, on_stdout);
}

RunStatus run_text(Interp& in, std::string_view text, bool echo) {
  Reader reader(in.symbols(), text);
  for (;;) {
    Value form;
    std::string error;
    ReadStatus rs = reader.read(form, error);
    if (rs == ReadStatus::End) return RunStatus::Ok;
    if (rs != ReadStatus::Ok) {
      Outcome o;
      // The text is complete here, so an unfinished form is an error; read fills `error` only for
      // ReadStatus::Error.
      o.error = rs == ReadStatus::Incomplete ? reader.unfinished_error() : error;
      report_error(in, o, false);
      return RunStatus::Error;
    }
    Outcome o = eval_top(in, form);
    if (o.exit) return RunStatus::Exit;
    if (!o.ok) {
      report_error(in, o, false);
      return RunStatus::Error;
    }
    if (echo) echo_value(in, o.value);
  }
}

namespace {

bool read_whole(const std::string& path, std::string& text) {
  std::error_code ec;
  // Turns away folders and other special files before opening; with `ec` a failed lookup gives
  // false instead of an exception.
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::ostringstream s;
  s << f.rdbuf();
  text = s.str();
  return true;
}

bool has_extension(const std::string& path) {
  size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  // A dot counts only after the last slash: lib.d/tool has no extension, lib.d/tool.lsp has one.
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

}  // namespace

bool load_file(Interp& in, const std::string& path, Value& out, bool& missing) {
  std::string text;
  missing = false;
  // For "tool" this tries tool, then tool.lsp; for "tool.lsp" only the name as given.
  if (!read_whole(path, text) && (has_extension(path) || !read_whole(path + ".lsp", text))) {
    missing = true;
    return false;
  }
  Reader reader(in.symbols(), text);
  // A file without forms yields nil.
  out = Value();
  for (;;) {
    Value form;
    std::string error;
    ReadStatus rs = reader.read(form, error);
    if (rs == ReadStatus::End) return true;
    if (rs == ReadStatus::Incomplete) return in.fail(reader.unfinished_error());
    if (rs == ReadStatus::Error) return in.fail(error);
    // Each form overwrites `out`, so the last one's value remains. A failure returns at once, and
    // the effects of earlier forms stay.
    if (!in.eval(form, out)) return false;
  }
}

}  // namespace lisp
