// The INI line reader: one line of a DOS text stream at a time, without its leading spaces and
// tabs, at most 255 characters of it kept. The lookup and the rewrite read every file through it.
#pragma once

#include <cstddef>
#include <string_view>

#include "dos/machine.h"
#include "ini/ini_text.h"

namespace ini {

/// The head of one line: its first 255 characters after the leading spaces and tabs.
struct IniLine {
  char text[kLineSize] = {};
  size_t length = 0;
  /// The line end has not been read yet: characters beyond the 255 kept may follow in the
  /// stream, for skip_line_rest or copy_line_rest.
  bool cut = false;
  std::string_view view() const { return {text, length}; }
};

/// Reads the next line into `line` (a buffer of 256 bytes): 1 when a line was read, 0 at the end
/// of the text (the buffer then holds the empty string). A last line without line end is a line
/// like any other; a longer line is read to its end and the rest discarded.
int read_ini_line(dos::TextFile* f, char* line);

/// Reads the head of the next line: 1 when a line was read, 0 at the end of the text. When 255
/// characters were kept before the line end, `line.cut` is set and the rest of the line is left
/// in the stream; the caller then takes it with skip_line_rest or copy_line_rest.
int read_line_head(dos::TextFile* f, IniLine& line);

/// Reads and discards the rest of a cut line, its line end included.
void skip_line_rest(dos::TextFile* f, IniLine& line);

/// Writes `line` to `out` whole: its head, the rest of a cut line as it stands in the stream
/// (streamed in small pieces, so a line of any length takes bounded memory), then a line end.
/// False on a write error.
bool copy_line(dos::Machine& m, dos::TextFile* in, dos::TextFile* out, IniLine& line);

}  // namespace ini
