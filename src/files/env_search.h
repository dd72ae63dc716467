// The LISP function kar_search: a search along an environment path.
#pragma once

#include "host/ads.h"

int kar_search(resbuf* args);
