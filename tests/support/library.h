// The fixture of the library's tests: every test begins from a freshly
// started program.
#pragma once

#include <gtest/gtest.h>

#include "support/start_library.h"

namespace tamsel {

// A test with a freshly started library on a colour VGA platform. Tests that
// need another display or a mouse change `sys` and call Restart().
class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override { StartOnPlatform(sys); }
  void TearDown() override { SetPlatform(nullptr); }
  void Restart() { StartOnPlatform(sys); }

  MemoryPlatform sys;
};

}  // namespace tamsel
