// LISP functions that change files: kar_delete, kar_touch, kar_attrib, kar_rename.
#pragma once

#include "host/ads.h"

int kar_delete(resbuf* args);
int kar_touch(resbuf* args);
int kar_attrib(resbuf* args);
int kar_rename(resbuf* args);
