// LISP functions over drives: kar_drive, kar_drives, kar_diskfree.
#pragma once

#include "host/ads.h"

int kar_drive(resbuf* args);
int kar_drives(resbuf* args);
int kar_diskfree(resbuf* args);
