// The program's version, for --version and the duplication log.
#pragma once

namespace tamsel {

// The version of the project, as the build gives it ("0.1").
const char* ProgramVersion();

}  // namespace tamsel
