// Handlers not built yet: each answers nil.
#include "system/date_time.h"

int kar_date(resbuf*) {
  ads_retnil();
  return RTNORM;
}

int kar_time(resbuf*) {
  ads_retnil();
  return RTNORM;
}

