// LISP functions over INI files: kar_getini, kar_setini.
#pragma once

#include "host/ads.h"

int kar_getini(resbuf* args);
int kar_setini(resbuf* args);
