// The LISP function kar_copy: copies every file a pattern matches.
#pragma once

#include "host/ads.h"

int kar_copy(resbuf* args);
