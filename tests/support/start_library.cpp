#include "support/start_library.h"

#include "app/modules.h"

namespace tamsel {

void StartLibrary(MemoryPlatform& platform) {
  SetPlatform(&platform);
  StartModules();
}

}  // namespace tamsel
