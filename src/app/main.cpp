// karven: the application. It opens the link to its host, sets up the DOS machine from the drive
// table the host handed over in the environment, and serves requests until the link ends.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/request_loop.h"
#include "dos/machine.h"
#include "host/ads.h"

namespace {

// The DOS machine for the life of the process; a bad drive table ends it with exit code 1.
std::unique_ptr<dos::Machine> configure_machine() {
  std::string error;
  std::optional<dos::Config> config = dos::config_from_environment(error);
  std::unique_ptr<dos::Machine> machine;
  if (config) machine = dos::Machine::create(*config, error);
  if (!machine) {
    std::fprintf(stderr, "karven: bad drive table: %s\n", error.c_str());
    std::exit(1);
  }
  return machine;
}

}  // namespace

int main(int argc, char* argv[]) {
  ads_init(argc, argv);
  static std::unique_ptr<dos::Machine> machine = configure_machine();
  dos::install_machine(machine.get());
  fail_on_link_status(serve_requests(ads_link));
}
