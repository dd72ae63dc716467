// The request loop: serving the host's requests one at a time for the life of the process.
#pragma once

/// Defines the 29 functions of the table under their codes, in table order, then prints the load
/// banner. RTNORM; RTERROR at the first definition the host refuses (no further row is
/// defined and nothing is printed).
int load_functions();

/// Runs the handler of the current function request with its argument list. The handler's
/// status, or RTERROR for a function code outside the table (no handler runs then). The argument
/// list stays the host interface's: it is still allocated when this returns.
int dispatch_function();

/// The exchange with the host, ads_link in the program; a test passes a scripted one.
using LinkCall = int (*)(int result_code);

/// Serves requests through `link`, the first call carrying RSRSLT, each later call the outcome
/// of the request before it. Returns the first negative status `link` returns.
int serve_requests(LinkCall link);

/// The end of the process on a failed link: the message with `status`, standard output
/// flushed, exit code 1.
[[noreturn]] void fail_on_link_status(int status);
