// Handlers not built yet: each answers nil.
#include "files/drive_search.h"

int kar_find(resbuf*) {
  ads_retnil();
  return RTNORM;
}

