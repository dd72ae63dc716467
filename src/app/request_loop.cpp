// The request loop, function definition and dispatch.
#include "app/request_loop.h"

#include <cstdio>
#include <cstdlib>

#include "app/about_help.h"
#include "app/function_table.h"
#include "host/ads.h"
#include "host/runtime.h"

int load_functions() {
  for (int code = 0; code < kFunctionCount; ++code) {
    if (ads_defun(kFunctionTable[code].name, static_cast<int16_t>(code)) != RTNORM)
      return RTERROR;
  }
  ads_printf("\n");
  ads_printf("%s", kReleaseLine);
  ads_printf("\n%s", kCopyrightLine);
  ads_printf("\n");
  return RTNORM;
}

int dispatch_function() {
  const int code = ads_getfuncode();
  if (code < 0 || code >= kFunctionCount) return RTERROR;
  resbuf* args = ads_getargs();
  const int result = kFunctionTable[code].handler(args);
  // The interface owns the argument list and declines to release it; it frees the list itself
  // at the next function request or at unload.
  ads_relrb(args);
  return result;
}

int serve_requests(LinkCall link) {
  int result_code = RSRSLT;
  for (;;) {
    const int status = link(result_code);
    if (status < 0) return status;
    result_code = RSRSLT;
    if (status == RQXLOAD) {
      result_code = load_functions() == RTNORM ? RSRSLT : RSERR;
    } else if (status == RQSUBR) {
      result_code = dispatch_function() == RTNORM ? RSRSLT : RSERR;
    }
  }
}

void fail_on_link_status(int status) {
  host::message_print("KARVEN: bad status from ads_link() = %d\n", status);
  std::fflush(stdout);
  std::exit(1);
}
