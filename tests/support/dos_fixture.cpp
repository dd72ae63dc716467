/*
 * Builds the machine from a config and keeps the installed pointer in step with its owner: it is
 * cleared before the old machine is destroyed.
 */
#include "support/dos_fixture.h"

namespace testing_support {

void DosFixture::SetUp() {
  dos::Config config;
  config.mounts = {{'C', c_drive.path()}, {'D', d_drive.path()}};
  config.current = 'C';
  config.speaker = "off";
  remount(config);
}

void DosFixture::remount(const dos::Config& config) {
  dos::install_machine(nullptr);
  std::string error;
  machine = dos::Machine::create(config, error);
  // A failure leaves only this function, with no machine installed.
  ASSERT_TRUE(machine) << error;
  dos::install_machine(machine.get());
}

void DosFixture::TearDown() {
  dos::install_machine(nullptr);
  machine.reset();
}

}  // namespace testing_support
