// Handlers not built yet: each answers nil.
#include "files/wildcard_ops.h"

int kar_delete(resbuf*) {
  ads_retnil();
  return RTNORM;
}

int kar_touch(resbuf*) {
  ads_retnil();
  return RTNORM;
}

int kar_attrib(resbuf*) {
  ads_retnil();
  return RTNORM;
}

int kar_rename(resbuf*) {
  ads_retnil();
  return RTNORM;
}

