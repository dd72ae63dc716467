// The application's end of the link: opening it, the request exchange and function definition.
#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "host/session.h"
#include "host/test_host.h"

namespace host {

namespace detail {

// Built on first use and shared by the ads_* calls here, which keep the descriptor, the pending
// value and the current arguments in it.
Session& session() {
  static Session s;
  return s;
}

// Text goes to the capture when one is set, else to the link, else to stdout. Once the link is
// broken, text meant for it is dropped and does not fall back to stdout.
void emit_print(std::string text) {
  Session& s = session();
  if (s.print_capture) {
    *s.print_capture += text;
  } else if (s.link_fd >= 0) {
    if (!s.link_broken && !wire::write_frame(s.link_fd, wire::Frame{wire::Kind::Print, text}))
      s.link_broken = true;
  } else {
    std::fputs(text.c_str(), stdout);
  }
}

}  // namespace detail

namespace {

using detail::Session;
using detail::session;

// The mark lasts until attach_link clears it, so later ads_link and ads_defun calls fail at once
// and do not use a stream that may be out of step.
int broken(Session& s) {
  s.link_broken = true;
  return RTFAIL;
}

// The host's orderly end: the process ends here, successfully and without a message.
[[noreturn]] void close_requested() {
  std::fflush(stdout);
  std::exit(0);
}

// Reads the next frame; CLOSE ends the process. False on end of file or a link error.
bool next_frame(Session& s, wire::Frame& frame) {
  std::string error;
  if (s.link_broken || s.link_fd < 0) return false;
  if (wire::read_frame(s.link_fd, frame, error) != wire::ReadStatus::Ok) return false;
  if (frame.kind == wire::Kind::Close) {
    // A CLOSE that carries a payload is malformed and counts as a link error, not as an orderly
    // end.
    if (!frame.payload.empty()) return false;
    close_requested();
  }
  return true;
}

// A request frame: the argument list of a function request becomes current; unload frees it.
int take_request(Session& s, const wire::Frame& frame) {
  int16_t request = 0, function = 0;
  wire::Chain args;
  std::string error;
  if (frame.kind != wire::Kind::Request ||
      !wire::parse_request(frame.payload, request, function, args, error))
    return broken(s);
  if (request == RQSUBR) {
    // The arguments are replaced first, so the function code changes only when the new list is in
    // place.
    if (!detail::replace_args(args)) return broken(s);
    s.function_code = function;
  } else if (request == RQXUNLD) {
    detail::drop_args();
  }
  return request;
}

// The whole payload is encoded before anything is written, so a value that cannot be encoded sends
// no partial frame.
bool send_result(Session& s, int result_code) {
  std::string payload;
  wire::put_u16(payload, static_cast<uint16_t>(result_code));
  if (!wire::encode_chain(s.value, payload)) return false;
  return wire::write_frame(s.link_fd, wire::Frame{wire::Kind::Result, std::move(payload)});
}

[[noreturn]] void not_started_by_host(const char* why) {
  std::fprintf(stderr, "karven: %sthis is a KARVEN application; start it from karlisp: "
                       "(xload \"karven\")\n", why);
  std::exit(1);
}

}  // namespace

void attach_link(int fd) {
  Session& s = session();
  s.link_fd = fd;
  s.link_broken = false;
}

}  // namespace host

int ads_init(int, char*[]) {
  const char* value = std::getenv(wire::kLinkFdVariable);
  if (!value || !*value) host::not_started_by_host("");
  char* end = nullptr;
  // strtol reports overflow only through errno and does not reset it, so an old error would look
  // like a bad number.
  errno = 0;
  long fd = std::strtol(value, &end, 10);
  // The whole text must be a number: "7x" stops at 'x' and is refused. F_GETFD then fails for a
  // descriptor that is not open.
  if (errno || *end || fd < 0 || fd > 65535 || fcntl(static_cast<int>(fd), F_GETFD) < 0)
    host::not_started_by_host("KARVEN_LINK_FD names no open link; ");
  // Programs started from this process with exec must not inherit the link.
  fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
  host::attach_link(static_cast<int>(fd));
  return RTNORM;
}

int ads_link(int result_code) {
  using namespace host;
  Session& s = session();
  if (s.link_broken || s.link_fd < 0) return RTFAIL;
  if (!send_result(s, result_code)) return broken(s);
  // Cleared once sent, so the next request does not start with this one's value.
  s.value.clear();
  s.value_calls = 0;
  wire::Frame frame;
  if (!next_frame(s, frame)) return broken(s);
  return take_request(s, frame);
}

int ads_defun(const char* name, int16_t code) {
  using namespace host;
  Session& s = session();
  if (s.link_broken || s.link_fd < 0 || !name) return RTFAIL;
  if (!wire::write_frame(s.link_fd, wire::Frame{wire::Kind::Defun, wire::defun_payload(code, name)}))
    return broken(s);
  wire::Frame reply;
  int16_t status = 0;
  std::string error;
  // The reply must be the very next frame; another kind breaks the link, and a CLOSE ends the
  // process inside next_frame.
  if (!next_frame(s, reply) || reply.kind != wire::Kind::DefunReply ||
      !wire::parse_status(reply.payload, status, error))
    return broken(s);
  return status;
}

int ads_getfuncode() { return host::detail::session().function_code; }

resbuf* ads_getargs() { return host::detail::session().args; }
