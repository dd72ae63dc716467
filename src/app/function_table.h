// The one table of the application's LISP functions. A row's index is its function code: the
// code it is defined under and the code the host names it by when it is called.
#pragma once

#include "host/ads.h"

/// One LISP function: its name, its one-line description for kar_help, and its handler.
struct FunctionRow {
  const char* name;
  const char* help;
  int (*handler)(resbuf* args);
};

inline constexpr int kFunctionCount = 29;

/// The rows in alphabetical order of their names; there is no terminating row.
extern const FunctionRow kFunctionTable[kFunctionCount];
