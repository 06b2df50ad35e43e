/*
 * Brings up every library module in one call, running each module's own initialisation in a fixed
 * order so later modules find earlier ones ready.
 */
#include "menus/start_library.h"

#include "keyboard/keys.h"
#include "keyboard/mouse.h"
#include "menus/menus.h"
#include "screen/scheme.h"
#include "screen/screen.h"
#include "system/clock.h"
#include "system/detection.h"
#include "system/utilities.h"
#include "text/strings.h"
#include "windows/item_lists.h"
#include "windows/popups.h"
#include "windows/window_stack.h"

namespace tamsel {

void StartLibrary() {
  TextInit();
  DetectionInit();
  SchemeInit();
  UtilitiesInit();
  MouseInit();
  KeysInit();
  ScreenInit();
  ItemListsInit();
  WindowsInit();
  PopupsInit();
  // MenusInit picks the bar markers by colour or monochrome display, so it must follow
  // DetectionInit.
  MenusInit();
  ClockInit();
}

}  // namespace tamsel
