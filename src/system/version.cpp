// Handlers not built yet: each answers nil.
#include "system/version.h"

int kar_ver(resbuf*) {
  ads_retnil();
  return RTNORM;
}

int kar_win(resbuf*) {
  ads_retnil();
  return RTNORM;
}

int kar_beep(resbuf*) {
  ads_retnil();
  return RTNORM;
}

