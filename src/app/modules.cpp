/*
 * Calls each module's initialiser once, in a fixed order; moving one can break those after it.
 */
#include "app/modules.h"

#include "keyboard/mouse.h"
#include "screen/scheme.h"
#include "screen/screen.h"
#include "system/clock.h"
#include "system/detection.h"
#include "system/utilities.h"
#include "text/strings.h"

namespace tamsel {

void StartModules() {
  TextInit();
  DetectionInit();
  SchemeInit();
  UtilitiesInit();
  MouseInit();
  ScreenInit();
  ClockInit();
}

}  // namespace tamsel
