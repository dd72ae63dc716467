// The environment-variable and version services.
#include <cstdlib>
#include <string>

#include "dos/machine_impl.h"

namespace dos {

// DOS's environment is the process environment, where karlisp also hands over the drive table.
const char* Machine::getenv(std::string_view name) {
  if (name.empty() || name.find('=') != std::string_view::npos) return nullptr;
  return std::getenv(std::string(name).c_str());
}

uint8_t Machine::version_major() const {
  return impl_->config.version_major;
}

uint8_t Machine::version_minor() const {
  return impl_->config.version_minor;
}

}  // namespace dos
