// Handlers not built yet: each answers nil.
#include "files/file_info.h"

int kar_file(resbuf*) {
  ads_retnil();
  return RTNORM;
}

