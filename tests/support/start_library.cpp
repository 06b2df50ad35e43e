// Built into each test program on its own, with TAMSEL_TEST_LAYER_<NAME>
// defined for every layer the program links (tamsel_test_start in this
// folder's CMakeLists.txt): a layer's tests thus reference no start-up of a
// layer above it, and an upward call in the library shows as a link error.
#include "support/start_library.h"

#include "system/clock.h"
#include "system/detection.h"
#include "system/platform.h"
#include "system/utilities.h"
#ifdef TAMSEL_TEST_LAYER_TEXT
#include "text/strings.h"
#endif
#ifdef TAMSEL_TEST_LAYER_KEYBOARD
#include "keyboard/keys.h"
#include "keyboard/mouse.h"
#endif
#ifdef TAMSEL_TEST_LAYER_SCREEN
#include "screen/scheme.h"
#include "screen/screen.h"
#endif
#ifdef TAMSEL_TEST_LAYER_WINDOWS
#include "windows/item_lists.h"
#include "windows/popups.h"
#include "windows/window_stack.h"
#endif
#ifdef TAMSEL_TEST_LAYER_MENUS
#include "menus/start_library.h"
#endif

namespace tamsel {

void StartOnPlatform(MemoryPlatform& platform) {
  SetPlatform(&platform);
#ifdef TAMSEL_TEST_LAYER_MENUS
  StartLibrary();
#else
  // StartLibrary's order, less the layers that this program does not link.
#ifdef TAMSEL_TEST_LAYER_TEXT
  TextInit();
#endif
  DetectionInit();
#ifdef TAMSEL_TEST_LAYER_SCREEN
  SchemeInit();
#endif
  UtilitiesInit();
#ifdef TAMSEL_TEST_LAYER_KEYBOARD
  MouseInit();
  KeysInit();
#endif
#ifdef TAMSEL_TEST_LAYER_SCREEN
  ScreenInit();
#endif
#ifdef TAMSEL_TEST_LAYER_WINDOWS
  ItemListsInit();
  WindowsInit();
  PopupsInit();
#endif
  ClockInit();
#endif
}

}  // namespace tamsel
