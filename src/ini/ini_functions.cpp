// Handlers not built yet: each answers nil.
#include "ini/ini_functions.h"

int kar_getini(resbuf*) {
  ads_retnil();
  return RTNORM;
}

int kar_setini(resbuf*) {
  ads_retnil();
  return RTNORM;
}

