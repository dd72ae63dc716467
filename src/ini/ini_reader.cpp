#include "ini/ini_reader.h"

#include <cstring>

namespace ini {

namespace {

constexpr size_t kCopyChunk = 4096;

bool is_blank(int c) {
  return c == ' ' || c == '\t';
}

}  // namespace

// The hot loop of every INI function: a character at a time, the terminator stored once.
int read_line_head(dos::Machine& m, dos::TextFile* f, IniLine& line) {
  line.length = 0;
  line.text[0] = '\0';
  line.cut = false;
  int c = m.fgetc(f);
  if (c < 0) return 0;
  while (is_blank(c)) c = m.fgetc(f);
  char* p = line.text;
  char* const end = line.text + kLineMax;
  while (c >= 0 && c != '\n') {
    *p++ = static_cast<char>(c);
    if (p == end) {
      line.cut = true;
      break;
    }
    c = m.fgetc(f);
  }
  *p = '\0';
  line.length = static_cast<size_t>(p - line.text);
  return 1;
}

void skip_line_rest(dos::Machine& m, dos::TextFile* f, IniLine& line) {
  if (!line.cut) return;
  line.cut = false;
  for (int c = m.fgetc(f); c >= 0 && c != '\n'; c = m.fgetc(f)) {
  }
}

bool copy_line(dos::Machine& m, dos::TextFile* in, dos::TextFile* out, IniLine& line) {
  if (!m.fputs(out, line.view())) return false;
  if (line.cut) {
    line.cut = false;
    char chunk[kCopyChunk];
    size_t n = 0;
    for (int c = m.fgetc(in); c >= 0 && c != '\n'; c = m.fgetc(in)) {
      chunk[n++] = static_cast<char>(c);
      if (n == sizeof chunk) {
        if (!m.fputs(out, {chunk, n})) return false;
        n = 0;
      }
    }
    if (n > 0 && !m.fputs(out, {chunk, n})) return false;
  }
  return m.fputs(out, "\n");
}

int read_ini_line(dos::TextFile* f, char* line) {
  dos::Machine& m = dos::machine();
  IniLine head;
  const int got = read_line_head(m, f, head);
  skip_line_rest(m, f, head);
  std::memcpy(line, head.text, head.length + 1);
  return got;
}

}  // namespace ini
