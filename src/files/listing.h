// LISP functions that list files and subdirectories: kar_dir, kar_subdir.
#pragma once

#include "host/ads.h"

int kar_dir(resbuf* args);
int kar_subdir(resbuf* args);
