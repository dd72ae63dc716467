// Reading handler arguments from the argument list the host passes.
#pragma once

#include "host/ads.h"

namespace paths {

/// The text of `node` when it exists and is a string (RTSTR), else null.
inline const char* string_arg(const resbuf* node) {
  return node != nullptr && node->restype == RTSTR ? node->resval.rstring : nullptr;
}

/// True when `node` is the last argument read and has no successor.
inline bool is_last(const resbuf* node) { return node != nullptr && node->rbnext == nullptr; }

}  // namespace paths
