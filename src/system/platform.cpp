/*
 * Keeps the one installed Platform that Sys() hands out, ending the program at once when none was
 * set.
 */
#include "system/platform.h"

#include <cstdio>
#include <cstdlib>

namespace tamsel {

namespace {
Platform* current = nullptr;
}

Platform& Sys() {
  if (current == nullptr) {
    std::fputs("tamsel: no platform installed\n", stderr);
    std::abort();
  }
  return *current;
}

void SetPlatform(Platform* platform) { current = platform; }

}  // namespace tamsel
