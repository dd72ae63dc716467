// Heap blocks with fault injection, the environment variable and the DOS version.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "dos/machine.h"
#include "support/dos_fixture.h"

namespace {

using testing_support::DosFixture;

// Tests heap blocks that fail on request, reads of the process environment, and the DOS version a
// machine reports. The heap functions are called without a machine, and an armed failure waits for
// a later allocation, so a test must let it strike or disarm it.
class ServicesMiscTest : public DosFixture {};

TEST(HeapTest, TheNthBlockFailsOnce) {
  dos::fail_heap_block(3);
  void* blocks[5];
  // Blocks are requested in index order, so the third request is blocks[2].
  for (void*& b : blocks) b = dos::heap_alloc(16);
  EXPECT_NE(blocks[0], nullptr);
  EXPECT_NE(blocks[1], nullptr);
  EXPECT_EQ(blocks[2], nullptr);
  EXPECT_NE(blocks[3], nullptr);
  EXPECT_NE(blocks[4], nullptr);
  // The failed block is passed along too, so heap_free has to accept null.
  for (void* b : blocks) dos::heap_free(b);
  dos::fail_heap_block(1);
  dos::fail_heap_block(0);  // disarmed before it struck
  void* block = dos::heap_alloc(0);
  EXPECT_NE(block, nullptr);
  free(block);  // result chains release their strings with free
}

TEST_F(ServicesMiscTest, EnvironmentIsTheProcesses) {
  ASSERT_EQ(setenv("KARVEN_TEST_VAR", "C:\\ACAD;D:\\LISP", 1), 0);
  const char* value = machine->getenv("KARVEN_TEST_VAR");
  ASSERT_NE(value, nullptr);
  EXPECT_STREQ(value, "C:\\ACAD;D:\\LISP");
  unsetenv("KARVEN_TEST_VAR");
  EXPECT_EQ(machine->getenv("KARVEN_TEST_VAR"), nullptr);
  EXPECT_EQ(machine->getenv(""), nullptr);
  // An equals sign separates name from value in the environment, so it cannot be part of a name.
  EXPECT_EQ(machine->getenv("A=B"), nullptr);
}

TEST_F(ServicesMiscTest, VersionComesFromTheConfiguration) {
  EXPECT_EQ(machine->version_major(), 6);
  EXPECT_EQ(machine->version_minor(), 22);
  dos::Config config;
  config.mounts = {{'C', c_drive.path()}};
  config.version_major = 5;
  config.version_minor = 0;
  config.speaker = "off";
  remount(config);
  EXPECT_EQ(machine->version_major(), 5);
  EXPECT_EQ(machine->version_minor(), 0);
}

}  // namespace
