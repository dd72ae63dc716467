// The update of one entry of an INI file: the entry is changed where its section has it, added
// to the section where not, added with a new section at the end of the file where the file has
// no such section, and the file is created where it does not exist.
//
// An existing file is never edited in place. It is copied line by line into a temporary file in
// the root of its drive (the drive is made current for the time of the update), changing or
// adding the one entry on the way; the finished copy is flushed to disk and renamed over the
// file in one step. Until that rename the file holds its old content, after it the new; a
// process killed at any moment leaves one or the other, never a missing or torn file. An
// advisory lock on the file, from its read to its replace, keeps concurrent updates by other
// processes from losing each other's entries.
#pragma once

#include <string_view>

namespace ini {

/// Sets `key` to `value` in section `section` of the INI file `file`. Returns 1 on success and 0
/// on failure, with the file and the drive's root as they were: an argument over 259 characters,
/// a section over 253 or a key over 255 (neither could be found again on a line of 255
/// characters), a CR, LF or Ctrl-Z in the section, key or value, a bad or unusable drive, a file
/// that is read-only or cannot be opened or replaced, a temporary file that cannot be written.
/// The current drive is the same afterwards.
int update_ini_entry(std::string_view section, std::string_view key, std::string_view value,
                     std::string_view file);

/// The steps of an update, as a test sees them.
enum class UpdateStep {
  temp_named,    // a temporary name was made; its file is not created yet
  temp_written,  // the temporary file holds the whole new text, not yet flushed
  flushed,       // the temporary file is on disk, not yet closed and renamed
  replaced,      // the temporary file has become the INI file
};

/// Called after each step with the temporary file's DOS path. For tests only (they stop a
/// process at a given step, or play another process); nothing but a test sets it.
using UpdateHook = void (*)(UpdateStep step, std::string_view temp_path);
void set_update_hook(UpdateHook hook);

}  // namespace ini
