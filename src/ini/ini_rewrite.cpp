#include "ini/ini_rewrite.h"

#include "ini/ini_reader.h"
#include "ini/ini_text.h"

namespace ini {

namespace {

bool put_line(dos::Machine& m, dos::TextFile* out, std::string_view text) {
  return m.fputs(out, text) && m.fputs(out, "\n");
}

bool put_entry(dos::Machine& m, dos::TextFile* out, const EntryEdit& edit) {
  return m.fputs(out, edit.key) && m.fputs(out, "=") && put_line(m, out, edit.value);
}

bool copy_rest(dos::Machine& m, dos::TextFile* in, dos::TextFile* out) {
  IniLine line;
  while (read_line_head(in, line) != 0) {
    if (!copy_line(m, in, out, line)) return false;
  }
  return true;
}

/// Copies lines up to and including the section's header. False when the file ended first (or
/// a write failed: `ok` tells which).
bool copy_to_section(dos::Machine& m, dos::TextFile* in, dos::TextFile* out,
                     std::string_view header, bool& ok) {
  IniLine line;
  ok = true;
  while (read_line_head(in, line) != 0) {
    const bool found = is_header(line.view(), header);
    if (!copy_line(m, in, out, line)) {
      ok = false;
      return false;
    }
    if (found) return true;
  }
  return false;
}

/// Within the section: the entry goes in place of the first line of the key, or before the first
/// empty line, or before the next section's header, or at the end of the file.
bool edit_section(dos::Machine& m, dos::TextFile* in, dos::TextFile* out, const EntryEdit& edit) {
  IniLine line;
  for (;;) {
    if (read_line_head(in, line) == 0) return put_entry(m, out, edit);
    const std::string_view text = line.view();
    if (starts_section(text) || text.empty()) {
      return put_entry(m, out, edit) && copy_line(m, in, out, line) && copy_rest(m, in, out);
    }
    if (matches_key(text, edit.key)) {
      skip_line_rest(in, line);
      return put_entry(m, out, edit) && copy_rest(m, in, out);
    }
    if (!copy_line(m, in, out, line)) return false;
  }
}

}  // namespace

bool rewrite_ini_text(dos::Machine& m, dos::TextFile* in, dos::TextFile* out,
                      const EntryEdit& edit) {
  bool ok = true;
  if (copy_to_section(m, in, out, edit.header, ok)) return edit_section(m, in, out, edit);
  if (!ok) return false;
  return m.fputs(out, "\n") && put_line(m, out, edit.header) && put_entry(m, out, edit);
}

bool write_new_ini_text(dos::Machine& m, dos::TextFile* out, const EntryEdit& edit) {
  return put_line(m, out, edit.header) && put_entry(m, out, edit);
}

}  // namespace ini
