// The machine's text-stream services over TextFile.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>

#include "dos/file_access.h"
#include "dos/text_file.h"

namespace dos {

TextFile* Machine::fopen(std::string_view path, const char* mode) {
  const std::string_view m = mode == nullptr ? "" : mode;
  OpenKind kind = OpenKind::existing;
  int access = O_RDONLY;
  if (m == "w") {
    kind = OpenKind::create_or_truncate;
    access = O_WRONLY;
  } else if (m == "wx") {
    kind = OpenKind::create_new;
    access = O_WRONLY;
  } else if (m != "r") {
    impl_->last_error = 12;  // invalid access code
    return nullptr;
  }
  OpenedFile f;
  if (const int status = open_dos_file(*impl_, path, access, kind, f)) {
    impl_->last_error = status;
    return nullptr;
  }
  return new TextFile(std::move(f.fd), access != O_RDONLY);
}

int Machine::fgetc(TextFile* f) {
  return f == nullptr ? -1 : f->getc();
}

int Machine::fprintf(TextFile* f, const char* format, ...) {
  if (f == nullptr || !f->writing()) return -1;
  char small[512];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (n < 0) return -1;
  if (static_cast<size_t>(n) < sizeof small)
    return f->put({small, static_cast<size_t>(n)}) ? n : -1;
  std::string big(static_cast<size_t>(n), '\0');
  va_start(args, format);
  std::vsnprintf(big.data(), big.size() + 1, format, args);
  va_end(args);
  return f->put(big) ? n : -1;
}

bool Machine::fputs(TextFile* f, std::string_view text) {
  return f != nullptr && f->writing() && f->put(text);
}

// A stream that wrote gets the virtual clock's time at close, as a handle does.
int Machine::fclose(TextFile* f) {
  if (f == nullptr) return -1;
  // A read error ends the text early: the caller must not take it for the end of the file.
  bool ok = f->writing() ? f->flush() : !f->failed();
  if (f->writing()) stamp_now(impl_->services, f->fd());
  if (::close(f->release_fd()) != 0 && errno != EINTR) ok = false;
  delete f;
  return ok ? 0 : -1;
}

}  // namespace dos
