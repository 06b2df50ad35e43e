// Which rows a display one row short of the screen shows: the first 24
// unless a window, a popup box, a menu or the status row's message needs
// row 25. Each case opens what it names, notes the part the platform was
// told to show while it is open, and closes it again; the first rows come
// back then.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "menus/menu_layout.h"
#include "menus/menus.h"
#include "screen/compose.h"
#include "screen/view.h"
#include "support/library.h"
#include "system/detection.h"
#include "windows/popups.h"
#include "windows/window_stack.h"

namespace tamsel {

void PrintTo(ViewAnchor anchor, std::ostream* out) {
  *out << (anchor == ViewAnchor::Top ? "rows 1 to 24" : "rows 2 to 25");
}

namespace {

MemoryPlatform* platform = nullptr;
ViewAnchor seenWhileRunning = ViewAnchor::Top;

// Notes what the platform shows while the menu runs, then ends the run.
void NoteViewAndEnd(int16_t /*choice*/, uint16_t& code) {
  seenWhileRunning = platform->ShownView();
  code = 7;
}

// A window over the rows given, painted and shown; the view while it is up.
ViewAnchor WindowOver(int16_t top, int16_t bottom) {
  const WindowHandle handle = OpenWindow(10, top, 50, bottom, box::Single);
  EXPECT_NE(handle, 0);
  ActivateWindow(handle);
  RefreshScreen();
  const ViewAnchor seen = platform->ShownView();
  CloseWindow(handle);
  return seen;
}

ViewAnchor PopupOver(int16_t top, int16_t bottom) {
  OpenPopup(10, top, 50, bottom, 0x1F, box::Single);
  EXPECT_EQ(PopupCount, 1);
  const ViewAnchor seen = platform->ShownView();
  ClosePopup();
  return seen;
}

// A menu of three items whose box ends on the row given, run in a popup box
// or drawn straight onto the screen.
ViewAnchor MenuEndingOn(int bottom, bool inWindow) {
  MenuRecord menu;
  ResetMenu(menu);
  for (int i = 0; i < 3; ++i) menu.Items[static_cast<size_t>(i)] = "Item " + std::to_string(i + 1);
  menu.ItemCount = 3;
  menu.Left = 10;
  menu.Top = 2;
  menu.FrameStyle = box::Single;
  menu.AfterKey = NoteViewAndEnd;
  menu.Top = static_cast<uint8_t>(menu.Top + bottom - PrepareMenu(menu).bottom);
  seenWhileRunning = ViewAnchor::Top;
  int16_t choice = 1;
  uint16_t result = 0;
  RunMenu(menu, inWindow, choice, result);
  return seenWhileRunning;
}

ViewAnchor StatusRowKept() {
  KeepStatusRowInSight(true);
  const ViewAnchor seen = platform->ShownView();
  KeepStatusRowInSight(false);
  return seen;
}

struct ViewCase {
  const char* what;
  std::function<ViewAnchor()> whileOpen;
  ViewAnchor expected;
};

class ViewTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    platform = &sys;
  }
};

TEST_F(ViewTest, TheStatusRowIsShownWhileSomethingThatMattersReachesIt) {
  const ViewCase cases[] = {
      {"nothing open", [] { return platform->ShownView(); }, ViewAnchor::Top},
      {"window ending on row 24", [] { return WindowOver(20, 24); }, ViewAnchor::Top},
      {"window reaching row 25", [] { return WindowOver(21, 25); }, ViewAnchor::Bottom},
      {"window over the whole screen", [] { return WindowOver(1, 25); }, ViewAnchor::Bottom},
      {"window hanging below the screen", [] { return WindowOver(23, 30); }, ViewAnchor::Bottom},
      {"popup ending on row 24", [] { return PopupOver(20, 24); }, ViewAnchor::Top},
      {"popup reaching row 25", [] { return PopupOver(20, 25); }, ViewAnchor::Bottom},
      {"menu in a box ending on row 24", [] { return MenuEndingOn(24, true); }, ViewAnchor::Top},
      {"menu in a box reaching row 25", [] { return MenuEndingOn(25, true); }, ViewAnchor::Bottom},
      {"menu on the screen ending on row 24", [] { return MenuEndingOn(24, false); },
       ViewAnchor::Top},
      {"menu on the screen reaching row 25", [] { return MenuEndingOn(25, false); },
       ViewAnchor::Bottom},
      {"status row kept in sight", StatusRowKept, ViewAnchor::Bottom},
  };
  ASSERT_EQ(ScreenRows, 25);
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.whileOpen(), c.expected);
    EXPECT_EQ(sys.ShownView(), ViewAnchor::Top) << "after it closed";
    EXPECT_EQ(PopupCount, 0);
    EXPECT_EQ(ComposeList, nullptr);
  }
}

// Each that needs the status row keeps it in sight while another one lets
// it go.
TEST_F(ViewTest, TheStatusRowStaysWhileAnyoneStillNeedsIt) {
  KeepStatusRowInSight(true);
  EXPECT_EQ(WindowOver(21, 25), ViewAnchor::Bottom);
  EXPECT_EQ(sys.ShownView(), ViewAnchor::Bottom) << "the message still on the status row";
  EXPECT_EQ(PopupOver(20, 25), ViewAnchor::Bottom);
  EXPECT_EQ(sys.ShownView(), ViewAnchor::Bottom) << "the message still on the status row";
  KeepStatusRowInSight(false);
  EXPECT_EQ(sys.ShownView(), ViewAnchor::Top);

  // A popup at the bottom under a window that ends higher up.
  OpenPopup(10, 20, 50, 25, 0x1F, box::Single);
  EXPECT_EQ(WindowOver(5, 10), ViewAnchor::Bottom);
  EXPECT_EQ(sys.ShownView(), ViewAnchor::Bottom) << "the popup still open";
  ClosePopup();
  EXPECT_EQ(sys.ShownView(), ViewAnchor::Top);

  // A window at the bottom under one that ends higher up, closed first.
  const WindowHandle low = OpenWindow(10, 21, 50, 25, box::Single);
  ActivateWindow(low);
  RefreshScreen();
  EXPECT_EQ(WindowOver(5, 10), ViewAnchor::Bottom);
  EXPECT_EQ(sys.ShownView(), ViewAnchor::Bottom) << "the low window still open";
  CloseWindow(low);
  EXPECT_EQ(sys.ShownView(), ViewAnchor::Top);
}

}  // namespace
}  // namespace tamsel
