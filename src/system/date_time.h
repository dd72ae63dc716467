// LISP functions over the system clock: kar_date, kar_time.
#pragma once

#include "host/ads.h"

int kar_date(resbuf* args);
int kar_time(resbuf* args);
