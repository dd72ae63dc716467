// Handlers not built yet: each answers nil.
#include "system/drives.h"

int kar_drive(resbuf*) {
  ads_retnil();
  return RTNORM;
}

int kar_drives(resbuf*) {
  ads_retnil();
  return RTNORM;
}

int kar_diskfree(resbuf*) {
  ads_retnil();
  return RTNORM;
}

