// LISP functions over working directories: kar_mkdir, kar_chdir, kar_rmdir, kar_pwdir.
#pragma once

#include "host/ads.h"

int kar_mkdir(resbuf* args);
int kar_chdir(resbuf* args);
int kar_rmdir(resbuf* args);
int kar_pwdir(resbuf* args);
