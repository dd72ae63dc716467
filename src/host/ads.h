// The application's side of the host interface: result buffers and the ads_* calls.
// These keep their C shape: handlers allocate, hand over and release chains in a fixed order,
// and nothing is thrown across them.
#pragma once

#include <cstdint>

/// Value of one result buffer; which member is valid follows from `restype`.
union resval_t {
  double rreal;     // RTREAL
  int16_t rint;     // RTSHORT
  int32_t rlong;    // RTLONG
  char* rstring;    // RTSTR: a zero-terminated text, owned by the node (released by ads_relrb)
};

/// One node of a result chain.
struct resbuf {
  resbuf* rbnext;   // next node, null at the end
  int16_t restype;  // type code
  resval_t resval;
};

// Status codes.
inline constexpr int RTNORM = 5100;
inline constexpr int RTERROR = -5001;
inline constexpr int RTFAIL = -5004;

// Type codes.
inline constexpr int RTREAL = 5001;
inline constexpr int RTSHORT = 5003;
inline constexpr int RTSTR = 5005;
inline constexpr int RTLONG = 5010;
inline constexpr int RTVOID = 5014;
inline constexpr int RTLB = 5016;
inline constexpr int RTLE = 5017;
inline constexpr int RTDOTE = 5018;
inline constexpr int RTNIL = 5019;
inline constexpr int RTT = 5021;

// Request codes.
inline constexpr int RQXLOAD = 100;
inline constexpr int RQXUNLD = 101;
inline constexpr int RQSUBR = 102;

// Result codes.
inline constexpr int RSRSLT = 1;
inline constexpr int RSERR = 3;

/// Opens the link to the host (the descriptor named by KARVEN_LINK_FD). Returns RTNORM once it
/// stands; otherwise prints how karven is meant to be started and exits with status 1.
int ads_init(int argc, char* argv[]);

/// Sends `result_code` (RSRSLT or RSERR) and the value set for the previous request, then waits
/// for the next request. Returns its request code (0 or more), or RTFAIL on end of file or any
/// link error. A CLOSE from the host ends the process with status 0. On RQSUBR the function code
/// and the argument list are stored for ads_getfuncode and ads_getargs (the previous argument
/// list is freed); RQXUNLD arrives after the current argument list has been freed.
int ads_link(int result_code);

/// Defines LISP function `name` under `code`. RTNORM if the host took it, else a negative status.
int ads_defun(const char* name, int16_t code);

/// The function code of the current function request.
int ads_getfuncode();

/// The argument list of the current call, null without arguments. Owned by the host interface.
resbuf* ads_getargs();

/// A new node of type `type` with rbnext null and resval unset (rstring null for RTSTR).
/// When memory runs out: the message "Insufficient memory for result buffer." captioned
/// "ADS Error Aborting", then null.
resbuf* ads_newrb(int type);

/// Frees every node of `rb` and, for RTSTR nodes, the non-null text (a heap block). RTNORM, also
/// for null; RTERROR, freeing nothing, for the current argument list.
int ads_relrb(resbuf* rb);

/// Builds a chain from (type, value) pairs ending in 0; RTSTR texts are copied. Null when memory
/// runs out (nothing is left allocated) or on a type it does not know.
resbuf* ads_buildlist(int rtype, ...);

// Set the LISP value of the current request; the value is copied during the call.
int ads_retstr(const char* s);
int ads_retlist(const resbuf* rb);  // null gives nil
int ads_rett();
int ads_retnil();
int ads_retint(int v);
int ads_retreal(double v);
int ads_retvoid();

/// Formatted text to the host's text screen (one PRINT frame per call).
int ads_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
