#include "support/start_library.h"

#include "menus/start_library.h"

namespace tamsel {

void StartLibrary(MemoryPlatform& platform) {
  SetPlatform(&platform);
  StartLibrary();
}

}  // namespace tamsel
