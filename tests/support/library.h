// Starts the library modules on an in-memory platform, in start-up order, so
// that every test begins from a freshly started program.
#pragma once

#include <gtest/gtest.h>

#include "support/memory_platform.h"

namespace tamsel {

// Installs the platform and runs every module's initialisation in the fixed
// start-up order.
void StartLibrary(MemoryPlatform& platform);

// A test with a freshly started library on a colour VGA platform. Tests that
// need another display or a mouse change `sys` and call Restart().
class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override { StartLibrary(sys); }
  void TearDown() override { SetPlatform(nullptr); }
  void Restart() { StartLibrary(sys); }

  MemoryPlatform sys;
};

}  // namespace tamsel
