// Files as LISP opens them: open, close, and reading and writing lines and characters, on a file
// or, without one, on the keyboard and the screen.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "lisp/functions.h"
#include "lisp/interp.h"
#include "lisp/printer.h"

namespace lisp {

namespace {

// The open file that argument `index` names, for reading or writing; null for none given.
bool file_argument(Interp& in, Args a, size_t index, bool writing, File*& file) {
  file = nullptr;
  if (a.size() <= index || a[index].nil()) return true;
  const Value& v = a[index];
  if (!v.is(Tag::File) || !v.as<File>()->stream || v.as<File>()->writing != writing)
    return in.type_error("filep", v);
  file = v.as<File>();
  return true;
}

// (open name mode): mode "r" reads, "w" writes anew, "a" appends; nil when it cannot be opened.
bool b_open(Interp& in, Args a, Value& out) {
  const std::string *name = nullptr, *mode = nullptr;
  if (!want_string(in, a[0], name) || !want_string(in, a[1], mode)) return false;
  std::string m = *mode;
  if (m.size() == 1) m[0] = static_cast<char>(m[0] | 0x20);
  if (m != "r" && m != "w" && m != "a") return in.fail("bad argument value: " + prin1_text(a[1]));
  std::FILE* stream = std::fopen(name->c_str(), m.c_str());
  if (!stream) return true;
  struct stat st {};
  if (fstat(fileno(stream), &st) != 0 || S_ISDIR(st.st_mode)) {  // a folder opens, but is no file
    std::fclose(stream);
    return true;
  }
  auto* f = new File;
  f->name = *name;
  f->stream = stream;
  f->writing = m != "r";
  out = Value(f);
  return true;
}

bool b_close(Interp& in, Args a, Value&) {
  if (!a[0].is(Tag::File) || !a[0].as<File>()->stream) return in.type_error("filep", a[0]);
  File* f = a[0].as<File>();
  std::fclose(f->stream);
  f->stream = nullptr;
  return true;
}

std::FILE* input_of(Interp& in, File* file) {
  if (file) return file->stream;
  return in.keyboard() ? stdin : nullptr;
}

// (read-line [file]): the next line without its end (LF or CR LF); nil at the end.
bool b_read_line(Interp& in, Args a, Value& out) {
  File* file = nullptr;
  if (!file_argument(in, a, 0, false, file)) return false;
  std::FILE* stream = input_of(in, file);
  if (!stream) return true;
  if (!file) in.out().flush();
  std::string line;
  int c = 0;
  bool any = false;
  while ((c = std::fgetc(stream)) != EOF) {
    any = true;
    if (c == '\n') break;
    line += static_cast<char>(c);
  }
  if (!any) return true;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (!file) in.out().mark_line_start();
  out = make_string(std::move(line));
  return true;
}

// (read-char [file]): the code of the next character; nil at the end.
bool b_read_char(Interp& in, Args a, Value& out) {
  File* file = nullptr;
  if (!file_argument(in, a, 0, false, file)) return false;
  std::FILE* stream = input_of(in, file);
  if (!stream) return true;
  if (!file) in.out().flush();
  const int c = std::fgetc(stream);
  if (c != EOF) out = Value::integer(c);
  return true;
}

// (write-line string [file]): the string and a line end; the value is the string.
bool b_write_line(Interp& in, Args a, Value& out) {
  const std::string* text = nullptr;
  File* file = nullptr;
  if (!want_string(in, a[0], text) || !file_argument(in, a, 1, true, file)) return false;
  const std::string line = *text + "\n";
  if (file)
    std::fwrite(line.data(), 1, line.size(), file->stream);
  else
    in.out().write(line);
  out = a[0];
  return true;
}

// (write-char code [file]): one character; the value is the code.
bool b_write_char(Interp& in, Args a, Value& out) {
  int32_t code = 0;
  File* file = nullptr;
  if (!want_int(in, a[0], code) || !file_argument(in, a, 1, true, file)) return false;
  const char c = static_cast<char>(code & 0xff);
  if (file)
    std::fputc(c, file->stream);
  else
    in.out().write(std::string(1, c));
  out = a[0];
  return true;
}

const BuiltinDef kFileBuiltins[] = {
    {"open", b_open, 2, 2},
    {"close", b_close, 1, 1},
    {"read-line", b_read_line, 0, 1},
    {"read-char", b_read_char, 0, 1},
    {"write-line", b_write_line, 1, 2},
    {"write-char", b_write_char, 1, 2},
};

}  // namespace

void install_file_builtins(Interp& in) {
  in.define(kFileBuiltins);
}

}  // namespace lisp
