#include "ini/ini_reader.h"

#include <cstring>

#include "dos/text_file.h"

namespace ini {

namespace {

constexpr size_t kCopyChunk = 4096;

/// The machine's read-a-character service, taken inline: the reader calls it once for every
/// byte of a file, and an out-of-line call per byte costs more than the rest of the loop.
inline int next_char(dos::TextFile* f) {
  return f->getc();
}

bool is_blank(int c) {
  return c == ' ' || c == '\t';
}

}  // namespace

// The hot loop of every INI function: a character at a time, the terminator stored once.
int read_line_head(dos::TextFile* f, IniLine& line) {
  line.length = 0;
  line.text[0] = '\0';
  line.cut = false;
  int c = next_char(f);
  if (c < 0) return 0;
  while (is_blank(c)) c = next_char(f);
  char* p = line.text;
  char* const end = line.text + kLineMax;
  while (c >= 0 && c != '\n') {
    *p++ = static_cast<char>(c);
    if (p == end) {
      line.cut = true;
      break;
    }
    c = next_char(f);
  }
  *p = '\0';
  line.length = static_cast<size_t>(p - line.text);
  return 1;
}

void skip_line_rest(dos::TextFile* f, IniLine& line) {
  if (!line.cut) return;
  line.cut = false;
  for (int c = next_char(f); c >= 0 && c != '\n'; c = next_char(f)) {
  }
}

bool copy_line(dos::Machine& m, dos::TextFile* in, dos::TextFile* out, IniLine& line) {
  if (!m.fputs(out, line.view())) return false;
  if (line.cut) {
    line.cut = false;
    char chunk[kCopyChunk];
    size_t n = 0;
    for (int c = next_char(in); c >= 0 && c != '\n'; c = next_char(in)) {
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
  IniLine head;
  const int got = read_line_head(f, head);
  skip_line_rest(f, head);
  std::memcpy(line, head.text, head.length + 1);
  return got;
}

}  // namespace ini
