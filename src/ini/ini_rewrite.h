// The text of an INI update: the old file copied line by line with one entry changed or added.
#pragma once

#include <string_view>

#include "dos/machine.h"

namespace ini {

/// What is to be set: the wanted header "[section]", the key and the value, all checked.
struct EntryEdit {
  std::string_view header;
  std::string_view key;
  std::string_view value;
};

/// Copies the INI text `in` to `out` with the entry set. Every line is written without its
/// leading spaces and tabs and with a line end, also the last; a line longer than 255 characters
/// is carried over whole. Within the first section whose header matches, the first line that
/// matches the key is replaced by "key=value"; a section without it gets the entry before its
/// first empty line, else after its last line. A file without the section gets an empty line,
/// the header and the entry at its end. False on a write error.
bool rewrite_ini_text(dos::Machine& m, dos::TextFile* in, dos::TextFile* out,
                      const EntryEdit& edit);

/// Writes the text of a new INI file: the header and the entry. False on a write error.
bool write_new_ini_text(dos::Machine& m, dos::TextFile* out, const EntryEdit& edit);

}  // namespace ini
