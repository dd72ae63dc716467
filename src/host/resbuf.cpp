// Result buffers: allocation, release, building and the argument list the interface owns.
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "host/runtime.h"
#include "host/session.h"
#include "host/test_host.h"

namespace host {

namespace {

long live_nodes = 0;     // nodes handed out by ads_newrb/ads_buildlist and not yet released
int fail_countdown = 0;  // > 0: the allocation call that brings it to 0 fails

// Counts one ads_newrb/ads_buildlist call against the injected fault.
bool injected_failure() {
  // Zero means no fault is armed. With a countdown of 2 the first call leaves 1 and succeeds, the
  // second reaches 0 and fails, and later calls succeed again.
  if (fail_countdown <= 0) return false;
  return --fail_countdown == 0;
}

resbuf* raw_node(int type) {
  auto* rb = static_cast<resbuf*>(std::malloc(sizeof(resbuf)));
  if (!rb) return nullptr;
  rb->rbnext = nullptr;
  rb->restype = static_cast<int16_t>(type);
  // A zeroed value leaves rstring null, so free_chain can release a string node whose text was
  // never stored.
  std::memset(&rb->resval, 0, sizeof rb->resval);
  return rb;
}

char* copy_text(std::string_view text) {
  auto* s = static_cast<char*>(std::malloc(text.size() + 1));
  if (!s) return nullptr;
  std::memcpy(s, text.data(), text.size());
  s[text.size()] = '\0';
  return s;
}

void free_chain(resbuf* rb) {
  while (rb) {
    // The link is read before its node is freed. Only string nodes own further memory, and their
    // text must come from malloc, as copy_text's does.
    resbuf* next = rb->rbnext;
    if (rb->restype == RTSTR) std::free(rb->resval.rstring);
    std::free(rb);
    rb = next;
  }
}

long chain_length(const resbuf* rb) {
  long n = 0;
  for (; rb; rb = rb->rbnext) ++n;
  return n;
}

bool is_current_args(const resbuf* rb) {
  // Every node is compared by address, so a pointer into the middle of the argument list is
  // recognised too.
  for (const resbuf* a = detail::session().args; a; a = a->rbnext)
    if (a == rb) return true;
  return false;
}

// One node of an argument list from its wire form.
resbuf* arg_node(const wire::Node& node) {
  // The wire type becomes restype unchanged and chain_of casts it back, so both sets of codes must
  // keep the same numbers.
  resbuf* rb = raw_node(static_cast<int>(node.type));
  if (!rb) return nullptr;
  switch (node.type) {
    case wire::Type::Str:
      rb->resval.rstring = copy_text(node.text);
      if (!rb->resval.rstring) {
        std::free(rb);
        return nullptr;
      }
      break;
    case wire::Type::Short: rb->resval.rint = static_cast<int16_t>(node.integer); break;
    case wire::Type::Long: rb->resval.rlong = node.integer; break;
    case wire::Type::Real: rb->resval.rreal = node.real; break;
    default: break;
  }
  return rb;
}

// Appends the node of (type, value) taken from `ap`; false for a type it does not know or when
// memory runs out.
bool append_built(resbuf**& tail, int type, va_list& ap) {
  resbuf* rb = raw_node(type);
  if (!rb) return false;
  *tail = rb;
  // The node is already linked when its value is read, so after a failure the caller's
  // free_chain(head) releases it too.
  tail = &rb->rbnext;
  switch (type) {
    case RTSTR: {
      const char* s = va_arg(ap, const char*);
      if (s && !(rb->resval.rstring = copy_text(s))) return false;
      return true;
    }
    // A short passed through the variable arguments arrives as an int and is narrowed here: 70000
    // would be stored as 4464.
    case RTSHORT: rb->resval.rint = static_cast<int16_t>(va_arg(ap, int)); return true;
    case RTLONG: rb->resval.rlong = static_cast<int32_t>(va_arg(ap, int)); return true;
    case RTREAL: rb->resval.rreal = va_arg(ap, double); return true;
    case RTNIL: case RTT: case RTLB: case RTLE: case RTDOTE: case RTVOID: return true;
    default: return false;
  }
}

}  // namespace

namespace detail {

bool replace_args(const wire::Chain& args) {
  drop_args();
  resbuf* head = nullptr;
  resbuf** tail = &head;
  for (const wire::Node& node : args) {
    resbuf* rb = arg_node(node);
    if (!rb) {
      free_chain(head);
      return false;
    }
    *tail = rb;
    tail = &rb->rbnext;
  }
  session().args = head;
  return true;
}

void drop_args() {
  free_chain(session().args);
  // Clearing the pointer keeps the next drop or ads_relrb from walking freed nodes.
  session().args = nullptr;
}

bool chain_of(const resbuf* rb, wire::Chain& out) {
  out.clear();
  for (; rb; rb = rb->rbnext) {
    switch (rb->restype) {
      case RTSTR: out.push_back(wire::Node::str(rb->resval.rstring ? rb->resval.rstring : "")); break;
      case RTSHORT: out.push_back(wire::Node::shrt(rb->resval.rint)); break;
      case RTLONG: out.push_back(wire::Node::lng(rb->resval.rlong)); break;
      case RTREAL: out.push_back(wire::Node::rl(rb->resval.rreal)); break;
      case RTNIL: case RTT: case RTLB: case RTLE: case RTDOTE: case RTVOID:
        out.push_back(wire::Node::of(static_cast<wire::Type>(rb->restype)));
        break;
      // The nodes converted so far stay in out, so a caller must not use it after false.
      default: return false;
    }
  }
  return true;
}

}  // namespace detail

void fail_result_buffer(int nth) { fail_countdown = nth > 0 ? nth : 0; }

long live_result_buffers() { return live_nodes; }

}  // namespace host

resbuf* ads_newrb(int type) {
  resbuf* rb = host::injected_failure() ? nullptr : host::raw_node(type);
  if (!rb) {
    host::message_box("ADS Error Aborting", "Insufficient memory for result buffer.");
    return nullptr;
  }
  ++host::live_nodes;
  return rb;
}

int ads_relrb(resbuf* rb) {
  // The current argument list belongs to the interface, which frees it itself.
  if (rb && host::is_current_args(rb)) return RTERROR;
  // Counted before the chain is freed, since counting walks it. Null counts as 0 and still returns
  // RTNORM.
  host::live_nodes -= host::chain_length(rb);
  host::free_chain(rb);
  return RTNORM;
}

resbuf* ads_buildlist(int rtype, ...) {
  if (host::injected_failure()) return nullptr;
  resbuf* head = nullptr;
  resbuf** tail = &head;
  va_list ap;
  va_start(ap, rtype);
  bool ok = true;
  int type = rtype;
  // Type codes and values alternate until a 0: RTSHORT, 5, RTNIL, 0 makes two nodes, as RTNIL
  // takes no value. A leading 0 gives an empty list, which is null just as a failure is.
  while (type != 0) {
    if (!host::append_built(tail, type, ap)) {
      ok = false;
      break;
    }
    type = va_arg(ap, int);
  }
  va_end(ap);
  if (!ok) {
    host::free_chain(head);
    return nullptr;
  }
  // Counted only once the list is complete, so a failed build leaves the total unchanged.
  host::live_nodes += host::chain_length(head);
  return head;
}
