// Handlers not built yet: each answers nil.
#include "paths/work_dirs.h"

int kar_mkdir(resbuf*) {
  ads_retnil();
  return RTNORM;
}

int kar_chdir(resbuf*) {
  ads_retnil();
  return RTNORM;
}

int kar_rmdir(resbuf*) {
  ads_retnil();
  return RTNORM;
}

int kar_pwdir(resbuf*) {
  ads_retnil();
  return RTNORM;
}

