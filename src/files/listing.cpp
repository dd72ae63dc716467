// Handlers not built yet: each answers nil.
#include "files/listing.h"

int kar_dir(resbuf*) {
  ads_retnil();
  return RTNORM;
}

int kar_subdir(resbuf*) {
  ads_retnil();
  return RTNORM;
}

