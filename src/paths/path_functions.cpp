// Handlers not built yet: each answers nil.
#include "paths/path_functions.h"

int kar_fullpath(resbuf*) {
  ads_retnil();
  return RTNORM;
}

int kar_makepath(resbuf*) {
  ads_retnil();
  return RTNORM;
}

int kar_splitpath(resbuf*) {
  ads_retnil();
  return RTNORM;
}

