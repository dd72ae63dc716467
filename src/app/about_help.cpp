// kar_about and kar_help: the two handlers that only print.
#include "app/about_help.h"

#include "app/function_table.h"

// Both handlers print through ads_printf, then set nil with ads_retnil and return RTNORM. The help
// follows the order of kFunctionTable, so a new row there appears without changes here.
int kar_about(resbuf*) {
  ads_printf("%s", kReleaseLine);
  ads_printf("\n%s", kCopyrightLine);
  ads_printf("\n%s", kAddressLine1);
  ads_printf("\n%s", kAddressLine2);
  ads_printf("\n%s", kTelephoneLine);
  ads_printf("\n");
  ads_retnil();
  return RTNORM;
}

int kar_help(resbuf*) {
  ads_printf("%s", kReleaseLine);
  ads_printf("\n");
  for (const FunctionRow& row : kFunctionTable) ads_printf("  %s\t\t%s\n", row.name, row.help);
  ads_retnil();
  return RTNORM;
}
