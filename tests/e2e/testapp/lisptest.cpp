// lisptest: a tiny application for the end-to-end tests of karlisp. It serves requests over the
// real link like karven does, with functions that echo their arguments, print, fail, break the
// link, die in the middle of a call, or refuse to exit when asked.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "host/ads.h"

namespace {

// (lt_echo args...): the arguments as one list, converted there and back.
int lt_echo(resbuf* args) {
  return ads_retlist(args);
}

// (lt_value x): x alone, through the value call of its type.
int lt_value(resbuf* args) {
  if (!args) return ads_retnil();
  switch (args->restype) {
    case RTSTR:
      return ads_retstr(args->resval.rstring);
    case RTSHORT:
      return ads_retint(args->resval.rint);
    case RTREAL:
      return ads_retreal(args->resval.rreal);
    case RTT:
      return ads_rett();
    default:
      return ads_retnil();
  }
}

// (lt_print "text"...): each text printed by one call; the value is void.
int lt_print(resbuf* args) {
  for (resbuf* rb = args; rb; rb = rb->rbnext)
    if (rb->restype == RTSTR) ads_printf("%s", rb->resval.rstring);
  return ads_retvoid();
}

// No value set at all.
int lt_none(resbuf*) {
  return RTNORM;
}

// The request fails: the host's error.
int lt_fail(resbuf*) {
  return RTERROR;
}

// Prints, then the process ends in the middle of the call.
int lt_die(resbuf*) {
  ads_printf("about to die\n");
  std::fflush(stdout);
  _exit(3);
}

// Bytes that are no frame at all.
int lt_garbage(resbuf*) {
  const char* fd_text = std::getenv("KARVEN_LINK_FD");
  const int fd = fd_text ? std::atoi(fd_text) : -1;
  const char junk[] = "\xff\xff\xff\x7f\x63\x00garbage";
  if (fd >= 0 && write(fd, junk, sizeof junk - 1) < 0) _exit(4);
  std::this_thread::sleep_for(std::chrono::seconds(30));
  return RTNORM;
}

// From now on the process ignores the host's CLOSE for a long time.
void linger() {
  std::this_thread::sleep_for(std::chrono::seconds(60));
}
int lt_stubborn(resbuf*) {
  std::atexit(linger);
  return ads_rett();
}

// (lt_sleep ms): waits, then T.
int lt_sleep(resbuf* args) {
  int ms = args && args->restype == RTSHORT ? args->resval.rint : 100;
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  return ads_rett();
}

// (lt_pid): the process id, as text.
int lt_pid(resbuf*) {
  return ads_retstr(std::to_string(getpid()).c_str());
}

struct Function {
  const char* name;
  int (*handler)(resbuf*);
};

const Function kFunctions[] = {
    {"lt_echo", lt_echo},       {"lt_value", lt_value},       {"lt_print", lt_print},
    {"lt_none", lt_none},       {"lt_fail", lt_fail},         {"lt_die", lt_die},
    {"lt_garbage", lt_garbage}, {"lt_stubborn", lt_stubborn}, {"lt_sleep", lt_sleep},
    {"LT_Pid", lt_pid},
};
constexpr int kCount = sizeof kFunctions / sizeof kFunctions[0];

// LISPTEST_MODE picks a misbehaviour at load: "exit" ends before the link opens, "refuse"
// answers the load request with an error, "badname" first tries to define an invalid name.
std::string mode() {
  const char* m = std::getenv("LISPTEST_MODE");
  return m ? m : "";
}

int serve(int request) {
  if (request == RQXLOAD) {
    if (mode() == "refuse") return RSERR;
    if (mode() == "badname") ads_printf("bad name: %d\n", ads_defun("bad name", 99));
    for (int i = 0; i < kCount; ++i)
      if (ads_defun(kFunctions[i].name, static_cast<int16_t>(i)) != RTNORM) return RSERR;
    ads_printf("lisptest loaded\n");
    return RSRSLT;
  }
  if (request == RQSUBR) {
    const int code = ads_getfuncode();
    if (code < 0 || code >= kCount) return RSERR;
    return kFunctions[code].handler(ads_getargs()) == RTNORM ? RSRSLT : RSERR;
  }
  return RSRSLT;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (mode() == "exit") return 5;
  ads_init(argc, argv);
  int result = RSRSLT;
  for (;;) {
    const int request = ads_link(result);
    if (request < 0) return 1;
    result = serve(request);
  }
}
