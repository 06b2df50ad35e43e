#include <gtest/gtest.h>

#include "keyboard/keys.h"
#include "menus/menus.h"
#include "menus/start_library.h"
#include "screen/boxes.h"
#include "screen/scheme.h"
#include "screen/screen.h"
#include "support/library.h"
#include "system/detection.h"
#include "system/utilities.h"
#include "windows/window_stack.h"

namespace tamsel {
namespace {

void SwallowKey(KeyCode& key, uint8_t& /*column*/, uint8_t& /*row*/) { key = 0; }
void Idle() {}

using StartLibraryTest = LibraryTest;

// A second start on another display forgets what the first left behind and
// takes every module's defaults from the new display: the detection runs
// before the colour scheme, the screen, the windows' defaults and the menus'
// bar markers that depend on it.
TEST_F(StartLibraryTest, RestartOnAnotherDisplayStartsEveryLayerAfresh) {
  ASSERT_FALSE(SchemeMono);
  OpenWindow(10, 5, 30, 10, box::Single);
  SetKeyHook(SwallowKey);
  SetIdleHook(Idle);
  MemoryReserve = 0;
  ToneEnabled = false;

  sys.Display() = DisplaySetup::VgaMono();
  sys.Display().rows = 43;
  StartLibrary();

  EXPECT_EQ(WindowList, nullptr);
  EXPECT_EQ(CurrentWindow, nullptr);
  EXPECT_TRUE(IsScreenPage());
  EXPECT_EQ(KeyHook, &NoKeyHook);
  EXPECT_EQ(IdleHook, &NoIdleHook);
  EXPECT_EQ(MemoryReserve, DefaultMemoryReserve);
  EXPECT_TRUE(ToneEnabled);
  EXPECT_FALSE(IsColour());
  EXPECT_TRUE(SchemeMono);
  EXPECT_EQ(ScreenRows, 43);
  EXPECT_EQ(Target.height, 43);
  EXPECT_EQ(DefaultMaxRow, 43);
  EXPECT_EQ(LeftBarMarker, "\x10");
  EXPECT_EQ(RightBarMarker, "\x11");
}

}  // namespace
}  // namespace tamsel
