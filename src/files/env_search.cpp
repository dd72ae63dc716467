// Handlers not built yet: each answers nil.
#include "files/env_search.h"

int kar_search(resbuf*) {
  ads_retnil();
  return RTNORM;
}

