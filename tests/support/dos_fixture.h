// A DOS machine over temporary folders, installed as the process's machine for one test:
// C: and D: mounted on folders of their own, C: current.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "dos/machine.h"
#include "support/temp_dir.h"

namespace testing_support {

class DosFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  /// Rebuilds the machine with `config` (mounts replaced), e.g. for a drive without media.
  void remount(const dos::Config& config);

  ScopedTempDir c_drive;
  ScopedTempDir d_drive;
  std::unique_ptr<dos::Machine> machine;
};

}  // namespace testing_support
