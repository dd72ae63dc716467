// The about banner and the help listing of the function table.
#pragma once

#include "host/ads.h"

/// The release line as printed, with the newline that ends the line before it.
inline constexpr const char* kReleaseLine = "\nKARVEN Release 2_c1";
/// The maker's lines, each printed after a newline.
inline constexpr const char* kCopyrightLine =
    "Copyright (C) 1994-2026 Karven Example Software (a fictional maker)";
inline constexpr const char* kAddressLine1 = "100 Example Street, Suite 555";
inline constexpr const char* kAddressLine2 = "Nowhere City, NX 00000";
inline constexpr const char* kTelephoneLine = "Telephone (555) 555-0142";

/// Prints the release, copyright, address and telephone lines; ignores its arguments; nil.
int kar_about(resbuf* args);
/// Prints the release line and one line per function of the table; ignores its arguments; nil.
int kar_help(resbuf* args);
