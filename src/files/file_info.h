// The LISP function kar_file: name, size, time and flags of one file.
#pragma once

#include "host/ads.h"

int kar_file(resbuf* args);
