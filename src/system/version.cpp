#include "system/version.h"

namespace tamsel {

// TAMSEL_VERSION comes from the build, which takes it from the project.
const char* ProgramVersion() { return TAMSEL_VERSION; }

}  // namespace tamsel
