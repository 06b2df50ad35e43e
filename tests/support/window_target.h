// Window records built by hand, made the output target the way the window
// module does it, for the screen tests that come before the window module.
#pragma once

#include "screen/screen.h"
#include "screen/window_record.h"

namespace tamsel {

// Makes the window the output target; onScreen when it is the topmost one.
void TargetRecord(WindowRecord& window, bool onScreen);

}  // namespace tamsel
