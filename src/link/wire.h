// The wire format between a LISP host and one application: frames and result chains.
// One codec, used by both sides (src/host for the application, src/lisp for karlisp).
//
// A frame is a 32-bit payload length (header excluded), a 16-bit kind, then the payload.
// Integers are little-endian. A payload over kMaxPayload is refused.
//
// The conversation: the application speaks first, with a RESULT (RSRSLT, empty chain) that says
// it is ready. From then on the host sends one REQUEST at a time and the application answers it
// with exactly one RESULT, after any number of PRINT frames; on RQXLOAD it sends a DEFUN per
// function and waits for the DEFUN_REPLY of each before going on. CLOSE ends the application
// (exit status 0). Anything else on either side is a link error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wire {

/// Largest payload either side accepts.
inline constexpr uint32_t kMaxPayload = 16u * 1024 * 1024;

/// Frame kinds. Host to application: Request, DefunReply, Close.
/// Application to host: Defun, Print, Result.
enum class Kind : uint16_t {
  Request = 1,     // 16-bit request code; for RQSUBR also 16-bit function code and argument chain
  DefunReply = 2,  // 16-bit status
  Close = 3,       // orderly end, empty payload
  Defun = 4,       // 16-bit function code, then the name text (rest of the payload)
  Print = 5,       // the formatted text of one ads_printf call (rest of the payload)
  Result = 6,      // 16-bit RSRSLT or RSERR, then the value chain (may be empty: zero nodes)
};

/// Type codes the link carries; any other code in a chain is a link error.
enum class Type : int16_t {
  Real = 5001,
  Short = 5003,
  Str = 5005,
  Long = 5010,
  Void = 5014,
  ListBegin = 5016,
  ListEnd = 5017,
  DotEnd = 5018,
  Nil = 5019,
  T = 5021,
};

/// One node of a result chain, as a value. Only the member that `type` names is meaningful.
struct Node {
  Type type = Type::Nil;
  std::string text;    // Str (never holds a NUL byte)
  int32_t integer = 0; // Short (in 16-bit range) and Long
  double real = 0.0;   // Real

  static Node str(std::string_view s) { Node n; n.type = Type::Str; n.text = s; return n; }
  static Node shrt(int16_t v) { Node n; n.type = Type::Short; n.integer = v; return n; }
  static Node lng(int32_t v) { Node n; n.type = Type::Long; n.integer = v; return n; }
  static Node rl(double v) { Node n; n.type = Type::Real; n.real = v; return n; }
  static Node of(Type t) { Node n; n.type = t; return n; }
  bool operator==(const Node&) const = default;
};
using Chain = std::vector<Node>;

struct Frame {
  Kind kind = Kind::Close;
  std::string payload;
};

/// Outcome of reading a frame.
enum class ReadStatus {
  Ok,     // a whole, well-formed frame header and payload were read
  Eof,    // the peer closed the link before the first byte of a header
  Error,  // truncated frame, oversized or unknown kind, or an I/O error; `error` says which
};

/// Reads one frame from `fd`, blocking; retries EINTR. Never allocates more than the announced
/// payload, and refuses a payload over kMaxPayload before allocating.
ReadStatus read_frame(int fd, Frame& frame, std::string& error);

/// Writes one frame to `fd` whole (retries short writes and EINTR; SIGPIPE is not raised).
/// Returns false on an I/O error or a payload over kMaxPayload.
bool write_frame(int fd, const Frame& frame);

/// Appends the encoding of `chain` (32-bit node count, then per node its 16-bit type code and
/// value) to `out`. Returns false if a text holds a NUL byte.
bool encode_chain(const Chain& chain, std::string& out);

/// Decodes a chain from `in` starting at `pos`, advancing `pos` past it. Returns false (with
/// `error`) on truncation, an unknown type code, a Short outside 16 bits, a text holding NUL, or a
/// node count that the remaining bytes cannot hold.
bool decode_chain(std::string_view in, size_t& pos, Chain& chain, std::string& error);

// Little-endian helpers for building and parsing payloads.
void put_u16(std::string& out, uint16_t v);
void put_u32(std::string& out, uint32_t v);
bool get_u16(std::string_view in, size_t& pos, uint16_t& v);
bool get_u32(std::string_view in, size_t& pos, uint32_t& v);

// Payload builders and parsers for each kind. Each parser returns false on a malformed payload
// (wrong length, trailing bytes, bad chain), with `error` set.
std::string request_payload(int16_t request_code);
std::string subr_payload(int16_t function_code, const Chain& args);  // a Request of RQSUBR (102)
bool parse_request(std::string_view payload, int16_t& request_code, int16_t& function_code,
                   Chain& args, std::string& error);
std::string defun_payload(int16_t code, std::string_view name);
bool parse_defun(std::string_view payload, int16_t& code, std::string& name, std::string& error);
std::string status_payload(int16_t status);  // DefunReply
bool parse_status(std::string_view payload, int16_t& status, std::string& error);
std::string result_payload(int16_t result_code, const Chain& value);
bool parse_result(std::string_view payload, int16_t& result_code, Chain& value,
                  std::string& error);

/// Name of the environment variable that carries the application's end of the link.
inline constexpr const char* kLinkFdVariable = "KARVEN_LINK_FD";

}  // namespace wire
