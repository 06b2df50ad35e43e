// Starts the layers under test on an in-memory platform, in the library's
// start-up order, so that every run begins from a freshly started program.
#pragma once

#include "support/memory_platform.h"

namespace tamsel {

// Installs the platform and starts the layers that the calling program links:
// the whole library (StartLibrary) for a program that links the menus, else
// the same start-up order without the layers above the one under test.
void StartOnPlatform(MemoryPlatform& platform);

}  // namespace tamsel
