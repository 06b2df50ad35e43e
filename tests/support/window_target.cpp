/*
 * Points the shared Target at a hand-built window record's cell buffer, size, inner bounds and
 * mode, as a window target with no page, so that screen output goes into the record.
 */
#include "support/window_target.h"

namespace tamsel {

void TargetRecord(WindowRecord& window, bool onScreen) {
  Target.cells = window.cells.data();
  Target.width = window.width;
  Target.height = window.height;
  Target.windowLeft = window.innerLeft;
  Target.windowTop = window.innerTop;
  Target.windowRight = window.innerRight;
  Target.windowBottom = window.innerBottom;
  Target.windowMode = window.WindowMode();
  Target.kind = TargetKind::Window;
  Target.page = nullptr;
  Target.window = &window;
  Target.onScreen = onScreen;
}

}  // namespace tamsel
