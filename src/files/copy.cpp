// Handlers not built yet: each answers nil.
#include "files/copy.h"

int kar_copy(resbuf*) {
  ads_retnil();
  return RTNORM;
}

