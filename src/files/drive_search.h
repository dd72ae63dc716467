// The LISP function kar_find: a search of the whole current drive.
#pragma once

#include "host/ads.h"

int kar_find(resbuf* args);
