// Internal to the INI update: reports a finished step to the test hook, if one is set.
#pragma once

#include <string_view>

#include "ini/ini_update.h"

namespace ini {

void report_step(UpdateStep step, std::string_view temp_path);

}  // namespace ini
