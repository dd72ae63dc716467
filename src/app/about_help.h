// The about banner and the help listing of the function table.
#pragma once

#include "host/ads.h"

int kar_about(resbuf* args);
int kar_help(resbuf* args);
