// Starts the library modules on an in-memory platform, in start-up order, so
// that every run begins from a freshly started program.
#pragma once

#include "support/memory_platform.h"

namespace tamsel {

// Installs the platform and runs every module's initialisation in the fixed
// start-up order.
void StartLibrary(MemoryPlatform& platform);

}  // namespace tamsel
