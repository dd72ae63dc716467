#include "ini/ini_update.h"

#include <string>

#include "dos/machine.h"
#include "dos/records.h"
#include "ini/drive_switch.h"
#include "ini/ini_rewrite.h"
#include "ini/ini_text.h"
#include "ini/temp_file.h"
#include "ini/update_steps.h"

namespace ini {

namespace {

UpdateHook g_hook = nullptr;

// An update starts over when another process created or replaced the file between two of its
// steps; each start is one such race lost, so a few are plenty.
constexpr int kAttempts = 8;
// lock_file gives up after a bounded number of replacements that overtook it; under a steady
// stream of updates by others it is simply asked again.
constexpr int kLockRounds = 64;

enum class Outcome { done, failed, again };

bool is_regular_file(dos::Machine& m, std::string_view file) {
  unsigned attrib = 0;
  return m.get_attributes(file, attrib) == 0 && (attrib & dos::kAttrDirectory) == 0;
}

/// The advisory lock on the existing INI file. Status of lock_file: 0 held, 2 no such file.
int lock_ini(dos::Machine& m, std::string_view file, dos::FileLock& lock) {
  int status = 0;
  for (int round = 0; round < kLockRounds; ++round) {
    status = m.lock_file(file, lock);
    if (status != dos::kAccessDenied || !is_regular_file(m, file)) return status;
  }
  return status;
}

/// The file does not exist: its text is written to a temporary file that is then moved to the
/// file's name by a rename that never replaces, so the file appears whole or not at all, and a
/// process that created it meanwhile wins (the update then starts over and edits that file).
Outcome create_ini(dos::Machine& m, std::string_view file, const EntryEdit& edit);

/// Where no temporary file can be made, or the rename cannot reach the file's folder (another
/// host filesystem), the file is created in place, exclusively; a failed write removes it again.
Outcome create_in_place(dos::Machine& m, std::string_view file, const EntryEdit& edit) {
  dos::TextFile* out = m.fopen(file, "wx");
  if (out == nullptr) return m.last_error() == dos::kFileExists ? Outcome::again : Outcome::failed;
  bool ok = write_new_ini_text(m, out, edit) && m.flush_to_disk(out);
  ok = m.fclose(out) == 0 && ok;
  if (ok) return Outcome::done;
  m.remove_file(file);
  return Outcome::failed;
}

Outcome create_ini(dos::Machine& m, std::string_view file, const EntryEdit& edit) {
  TempFile temp(m);
  // A root that takes no file (full, or write-protected) does not keep a new file from being
  // made in a folder that can take it.
  if (!temp.create()) return create_in_place(m, file, edit);
  if (!write_new_ini_text(m, temp.stream(), edit)) return Outcome::failed;
  report_step(UpdateStep::temp_written, temp.path());
  if (!temp.flush_and_close()) return Outcome::failed;
  if (m.rename(temp.path(), file) == 0) {
    temp.committed();
    report_step(UpdateStep::replaced, temp.path());
    return Outcome::done;
  }
  if (m.last_error() == dos::kNotSameDevice) return create_in_place(m, file, edit);
  return is_regular_file(m, file) ? Outcome::again : Outcome::failed;
}

/// The file exists and this process holds its lock: copy, flush, replace in one rename.
Outcome rewrite_ini(dos::Machine& m, std::string_view file, const EntryEdit& edit) {
  unsigned attrib = 0;
  if (m.get_attributes(file, attrib) != 0) return Outcome::failed;
  if ((attrib & dos::kAttrReadOnly) != 0) return Outcome::failed;
  dos::TextFile* in = m.fopen(file, "r");
  if (in == nullptr) return m.last_error() == dos::kFileNotFound ? Outcome::again : Outcome::failed;
  TempFile temp(m);
  bool ok = temp.create() && rewrite_ini_text(m, in, temp.stream(), edit);
  ok = m.fclose(in) == 0 && ok;
  if (!ok) return Outcome::failed;
  report_step(UpdateStep::temp_written, temp.path());
  if (!temp.flush_and_close()) return Outcome::failed;
  // replace_file refuses a read-only target and one on another host filesystem (EXDEV); either
  // way the file keeps its content and the temporary file goes.
  if (m.replace_file(temp.path(), file) != 0) return Outcome::failed;
  temp.committed();
  report_step(UpdateStep::replaced, temp.path());
  return Outcome::done;
}

bool update_on_current_drive(dos::Machine& m, std::string_view file, const EntryEdit& edit) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    dos::FileLock lock;
    const int status = lock_ini(m, file, lock);
    Outcome outcome = Outcome::failed;
    if (status == dos::kFileNotFound) {
      outcome = create_ini(m, file, edit);
    } else if (status == 0) {
      outcome = rewrite_ini(m, file, edit);
    }
    if (outcome != Outcome::again) return outcome == Outcome::done;
  }
  return false;
}

bool acceptable(std::string_view section, std::string_view key, std::string_view value,
                std::string_view file) {
  return fits_argument(section) && fits_argument(key) && fits_argument(value) &&
         fits_argument(file) && key.size() <= kLineMax && !breaks_line(section) &&
         !breaks_line(key) && !breaks_line(value);
}

}  // namespace

void report_step(UpdateStep step, std::string_view temp_path) {
  if (g_hook != nullptr) g_hook(step, temp_path);
}

void set_update_hook(UpdateHook hook) {
  g_hook = hook;
}

int update_ini_entry(std::string_view section, std::string_view key, std::string_view value,
                     std::string_view file) {
  std::string header;
  if (!acceptable(section, key, value, file) || !make_header(section, header)) return 0;
  dos::Machine& m = dos::machine();
  int drive = 0;
  const int remembered = drive_switch_for_path(file, drive);
  if (remembered < 0) return 0;
  if (remembered != 0 && m.change_drive(drive) != 0) return 0;
  const EntryEdit edit{header, key, value};
  const int result = update_on_current_drive(m, file, edit) ? 1 : 0;
  return restore_drive(remembered, result);
}

}  // namespace ini
