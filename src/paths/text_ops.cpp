/*
 * Rewrites path bytes in the caller's memory; the in-place loops need a terminator, the copy goes
 * by length.
 */
#include "paths/text_ops.h"

#include <cstring>

namespace paths {

void normalize_slashes(char* text) {
  for (; *text != '\0'; ++text) {
    if (*text == '/') *text = '\\';
  }
}

void upper_ascii(char* text) {
  for (; *text != '\0'; ++text) *text = upper_ascii(*text);
}

bool copy_upper(std::string_view text, char* buf, size_t size) {
  if (size == 0) return false;
  // With 260 bytes, 259 characters pass and 260 are refused.
  if (text.size() >= size) {
    buf[0] = '\0';
    return false;
  }
  for (size_t i = 0; i < text.size(); ++i) buf[i] = upper_ascii(text[i]);
  buf[text.size()] = '\0';
  return true;
}

}  // namespace paths
