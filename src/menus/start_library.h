// Starts the whole library once: every module's initialisation, in the fixed
// order in which each relies on the ones before it being ready. The platform
// (SetPlatform) must be installed first; the program calls this before it
// draws or reads anything.
#pragma once

namespace tamsel {

// Text utilities, display detection, colour scheme, system utilities, mouse,
// keyboard, screen, item lists, windows, popups, menus and clock, in this
// order. Calling it again starts everything afresh.
void StartLibrary();

}  // namespace tamsel
