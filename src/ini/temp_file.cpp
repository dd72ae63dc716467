#include "ini/temp_file.h"

#include "dos/records.h"
#include "ini/update_steps.h"

namespace ini {

namespace {

// Each try takes the next number of the machine's counter; a name taken between the naming and
// the exclusive create is only ever the work of another process, so a few tries are plenty.
constexpr int kCreateTries = 64;

}  // namespace

TempFile::~TempFile() {
  if (stream_ != nullptr) m_.fclose(stream_);
  if (exists_) m_.remove_file(name_);
}

bool TempFile::create() {
  for (int tries = 0; tries < kCreateTries; ++tries) {
    if (m_.temp_name(name_) == nullptr) return false;
    report_step(UpdateStep::temp_named, name_);
    stream_ = m_.fopen(name_, "wx");
    if (stream_ != nullptr) {
      exists_ = true;
      return true;
    }
    if (m_.last_error() != dos::kFileExists) return false;
  }
  return false;
}

bool TempFile::flush_and_close() {
  if (stream_ == nullptr) return false;
  bool ok = m_.flush_to_disk(stream_);
  if (ok) report_step(UpdateStep::flushed, name_);
  ok = m_.fclose(stream_) == 0 && ok;
  stream_ = nullptr;
  return ok;
}

}  // namespace ini
