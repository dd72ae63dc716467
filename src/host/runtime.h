// The application runtime: its name and its message print.
#pragma once

namespace host {

/// The application's name, "KARVEN".
const char* app_name();

/// The runtime's message print: the formatted text under the caption "<app name> Message",
/// written to standard error (the process has no window).
void message_print(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// The same with a caption of the caller's choosing ("ADS Error Aborting").
void message_box(const char* caption, const char* text);

}  // namespace host
