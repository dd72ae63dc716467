// LISP functions kar_ver, kar_win and kar_beep.
#pragma once

#include "host/ads.h"

int kar_ver(resbuf* args);
int kar_win(resbuf* args);
int kar_beep(resbuf* args);
