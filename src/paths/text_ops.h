// Text operations that the path, directory and file functions share: slash normalisation,
// ASCII upper-casing and the checked copy of an argument into a fixed buffer.
#pragma once

#include <cstddef>
#include <string_view>

namespace paths {

/// Size of a path buffer, terminator included: a path text holds at most 259 characters.
inline constexpr size_t kPathBufferSize = 260;
/// Size of a working-directory buffer, terminator included: at most 255 characters.
inline constexpr size_t kDirBufferSize = 256;

/// Replaces, in place, every '/' of the zero-terminated `text` by a backslash. Nothing else
/// changes.
void normalize_slashes(char* text);

/// Replaces, in place, each byte a to z of the zero-terminated `text` by its capital. Every other
/// byte stays, those from 0x80 up included: no code page is consulted.
void upper_ascii(char* text);

/// The capital of `c` when it is a to z, else `c` itself.
constexpr char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

/// Copies `text` into `buf` of `size` bytes, zero-terminated, with a to z upper-cased. Returns
/// false, leaving `buf` an empty text, when `text` with its terminator does not fit.
bool copy_upper(std::string_view text, char* buf, size_t size);

}  // namespace paths
