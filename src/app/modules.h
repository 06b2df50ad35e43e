// Starts the library modules once, in the fixed order in which each relies on
// the ones before it being ready.
#pragma once

namespace tamsel {

void StartModules();

}  // namespace tamsel
