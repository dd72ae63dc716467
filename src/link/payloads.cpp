// Payload builders and parsers for each frame kind.
#include "link/wire.h"

namespace wire {

namespace {

// Builds and parses the payload that follows a frame header. Builders append fixed 16-bit codes
// and then a chain or plain text; parsers walk the same layout with a cursor and refuse leftovers,
// except where the rest of the payload is itself a name. Parsers fill their outputs as they go, so
// after a false return these may be partly set and only the error text counts.
constexpr int16_t kRqSubr = 102;
constexpr int16_t kRsRslt = 1;
constexpr int16_t kRsErr = 3;

bool fail(std::string& error, std::string text) {
  error = std::move(text);
  return false;
}

bool get_i16(std::string_view in, size_t& pos, int16_t& v) {
  uint16_t u = 0;
  if (!get_u16(in, pos, u)) return false;
  v = static_cast<int16_t>(u);
  return true;
}

// Expects pos to be at most in.size(), which holds because the readers step over bytes they have
// checked.
bool no_trailing(std::string_view in, size_t pos, std::string& error) {
  if (pos != in.size()) return fail(error, std::to_string(in.size() - pos) + " trailing bytes");
  return true;
}

}  // namespace

std::string request_payload(int16_t request_code) {
  std::string out;
  put_u16(out, static_cast<uint16_t>(request_code));
  return out;
}

std::string subr_payload(int16_t function_code, const Chain& args) {
  std::string out = request_payload(kRqSubr);
  put_u16(out, static_cast<uint16_t>(function_code));
  // The 4 bytes kept are the request and function codes. Without a node count behind them,
  // parse_request fails with "truncated node count".
  if (!encode_chain(args, out)) out.resize(4);  // unencodable: a payload the peer will refuse
  return out;
}

bool parse_request(std::string_view payload, int16_t& request_code, int16_t& function_code,
                   Chain& args, std::string& error) {
  size_t pos = 0;
  // Reset up front, so a request other than 102 reports function 0 and no arguments instead of
  // what the caller's variables held before.
  function_code = 0;
  args.clear();
  if (!get_i16(payload, pos, request_code)) return fail(error, "truncated request code");
  // Negative values are the link's own statuses, never requests.
  if (request_code < 0) return fail(error, "negative request code " + std::to_string(request_code));
  // Other requests consist of the code alone; a byte after it is reported as trailing.
  if (request_code == kRqSubr) {
    if (!get_i16(payload, pos, function_code)) return fail(error, "truncated function code");
    if (!decode_chain(payload, pos, args, error)) return false;
  }
  return no_trailing(payload, pos, error);
}

std::string defun_payload(int16_t code, std::string_view name) {
  std::string out;
  put_u16(out, static_cast<uint16_t>(code));
  out += name;
  return out;
}

bool parse_defun(std::string_view payload, int16_t& code, std::string& name, std::string& error) {
  size_t pos = 0;
  if (!get_i16(payload, pos, code)) return fail(error, "truncated function code");
  // The name has no length field and runs to the end of the payload. The code was read, so pos is
  // 2 and within the payload.
  name.assign(payload.substr(pos));
  if (name.empty()) return fail(error, "empty function name");
  if (name.find('\0') != std::string::npos) return fail(error, "function name holds a NUL byte");
  return true;
}

std::string status_payload(int16_t status) { return request_payload(status); }

bool parse_status(std::string_view payload, int16_t& status, std::string& error) {
  size_t pos = 0;
  if (!get_i16(payload, pos, status)) return fail(error, "truncated status");
  return no_trailing(payload, pos, error);
}

std::string result_payload(int16_t result_code, const Chain& value) {
  std::string out;
  put_u16(out, static_cast<uint16_t>(result_code));
  // Keeps the result code alone, which parse_result refuses for want of a node count.
  if (!encode_chain(value, out)) out.resize(2);  // unencodable: a payload the peer will refuse
  return out;
}

bool parse_result(std::string_view payload, int16_t& result_code, Chain& value,
                  std::string& error) {
  size_t pos = 0;
  value.clear();
  if (!get_i16(payload, pos, result_code)) return fail(error, "truncated result code");
  if (result_code != kRsRslt && result_code != kRsErr)
    return fail(error, "unknown result code " + std::to_string(result_code));
  // An error result needs a chain too, so the shortest valid payload is 6 bytes: the code and a
  // zero node count.
  if (!decode_chain(payload, pos, value, error)) return false;
  return no_trailing(payload, pos, error);
}

}  // namespace wire
