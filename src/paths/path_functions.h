// LISP functions that compose and take apart path names: kar_fullpath, kar_makepath, kar_splitpath.
#pragma once

#include "host/ads.h"

int kar_fullpath(resbuf* args);
int kar_makepath(resbuf* args);
int kar_splitpath(resbuf* args);
