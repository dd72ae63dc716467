// The batch protocol, for the end-to-end test harness (karlisp --batch-protocol).
//
// Records are a header line "KIND LENGTH\n" followed by LENGTH bytes. At start karlisp writes
// READY with the text printed so far (the load banner). Then, for each "EVAL LENGTH\n" record
// with the text of one expression on standard input, it evaluates that expression (state
// carries over from record to record) and answers with OUT (the text printed meanwhile,
// applications' text included) and then one of:
//   VAL    the prin1 form of the value (empty for the null symbol)
//   ERR    the message of the error that stopped the evaluation
//   SYNTAX the text is not exactly one readable form: the message
//   EXIT   the program was ended by (quit) or (exit); the length is the exit status, no bytes
// End of file on standard input ends karlisp normally.
#pragma once

#include "lisp/interp.h"

namespace lisp {

/// Serves EVAL records until end of input or an exit; returns the exit status.
int run_batch(Interp& in, const std::string& start_text);

}  // namespace lisp
