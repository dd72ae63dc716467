// Printing, reading, the environment, loading files and ending the program.
#include <cstdlib>

#include "lisp/functions.h"
#include "lisp/interp.h"
#include "lisp/printer.h"
#include "lisp/reader.h"
#include "lisp/toplevel.h"

namespace lisp {

namespace {

// Where printing goes: the screen, or the file opened for writing that argument `index` names.
bool destination(Interp& in, Args a, size_t index, File*& file) {
  // Null means the screen, and emit relies on that, so file is cleared before the first return.
  file = nullptr;
  // A nil argument counts as none, so (princ x nil) prints to the screen.
  if (a.size() <= index || a[index].nil()) return true;
  // The tag is tested first because as<File> needs a file value. A closed file has a null stream
  // and is refused here, before emit could write to it.
  if (!a[index].is(Tag::File) || !a[index].as<File>()->stream || !a[index].as<File>()->writing)
    return in.type_error("filep", a[index]);
  file = a[index].as<File>();
  return true;
}

void emit(Interp& in, File* file, const std::string& text) {
  if (file)
    std::fwrite(text.data(), 1, text.size(), file->stream);
  else
    in.out().write(text);
}

enum class Form { Princ, Prin1, Print };

// The value is the argument itself, not the text printed. For 5, princ and prin1 write "5", while
// print writes a line end, "5" and a space.
bool print_form(Interp& in, Args a, Form form, Value& out) {
  if (a.empty()) {
    // With no argument nothing is printed and the value is the null symbol, which the batch
    // protocol shows as an empty VAL.
    out = Value(in.symbols().null_symbol());
    return true;
  }
  File* file = nullptr;
  if (!destination(in, a, 1, file)) return false;
  std::string text = form == Form::Princ ? princ_text(a[0]) : prin1_text(a[0]);
  if (form == Form::Print) text = "\n" + text + " ";
  emit(in, file, text);
  out = a[0];
  return true;
}

bool b_princ(Interp& in, Args a, Value& out) {
  return print_form(in, a, Form::Princ, out);
}
bool b_prin1(Interp& in, Args a, Value& out) {
  return print_form(in, a, Form::Prin1, out);
}
bool b_print(Interp& in, Args a, Value& out) {
  return print_form(in, a, Form::Print, out);
}

// The file is argument 0 here, whereas the printing functions above take it as argument 1.
bool b_terpri(Interp& in, Args a, Value&) {
  File* file = nullptr;
  if (!destination(in, a, 0, file)) return false;
  emit(in, file, "\n");
  return true;
}

bool b_prompt(Interp& in, Args a, Value&) {
  const std::string* s = nullptr;
  if (!want_string(in, a[0], s)) return false;
  in.out().write(*s);
  return true;
}

// (read [string]): the first form of the string; nil for none.
bool b_read(Interp& in, Args a, Value& out) {
  if (a.empty()) return true;
  const std::string* s = nullptr;
  if (!want_string(in, a[0], s)) return false;
  // The reader works on a local copy that outlives it.
  const std::string text = *s;
  Reader reader(in.symbols(), text);
  std::string error;
  // One read call takes one form, so (read "1 2") gives 1 and the rest of the text is ignored.
  switch (reader.read(out, error)) {
    case ReadStatus::Ok:
      return true;
    case ReadStatus::End:
      out = Value();
      return true;
    case ReadStatus::Incomplete:
      return in.fail(reader.unfinished_error());
    case ReadStatus::Error:
      return in.fail(error);
  }
  return true;
}

bool b_getenv(Interp& in, Args a, Value& out) {
  const std::string* name = nullptr;
  if (!want_string(in, a[0], name)) return false;
  const char* v = std::getenv(name->c_str());
  // An unset variable leaves out alone; one that is set but empty gives an empty string.
  if (v) out = make_string(v);
  return true;
}

// (load file [onfailure]): onfailure is the value when the file cannot be read.
bool b_load(Interp& in, Args a, Value& out) {
  const std::string* name = nullptr;
  if (!want_string(in, a[0], name)) return false;
  bool missing = false;
  const std::string path = *name;
  if (load_file(in, path, out, missing)) return true;
  // A file that was found but failed while loading keeps its own error: onfailure does not hide
  // it.
  if (!missing) return false;
  if (a.size() > 1) {
    out = a[1];
    return true;
  }
  return in.fail("LOAD failed: " + prin1_text(a[0]));
}

// (exit [status]) and (quit [status]) end the program, after every application is unloaded.
bool b_exit(Interp& in, Args a, Value&) {
  int32_t code = 0;
  if (!a.empty() && !want_int(in, a[0], code)) return false;
  // The status is cut to its low eight bits: 256 becomes 0 and -1 becomes 255.
  return in.request_exit(code & 0xff);
}

bool b_gc(Interp&, Args, Value&) {
  return true;
}

// Name, function, least and greatest argument count. Functions with a least count of 1 use a[0]
// without testing the size, so the counts must stay in step with the code.
const BuiltinDef kIoBuiltins[] = {
    {"princ", b_princ, 0, 2},   {"prin1", b_prin1, 0, 2},   {"print", b_print, 0, 2},
    {"terpri", b_terpri, 0, 1}, {"prompt", b_prompt, 1, 1}, {"read", b_read, 0, 1},
    {"getenv", b_getenv, 1, 1}, {"load", b_load, 1, 2},     {"exit", b_exit, 0, 1},
    {"quit", b_exit, 0, 1},     {"gc", b_gc, 0, 0},
};

}  // namespace

void install_io_builtins(Interp& in) {
  in.define(kIoBuiltins);
}

}  // namespace lisp
