/*
 * Tests the window stack. Opening a window takes the handle one above the largest open one, and it
 * fails with 0 on rectangles a record cannot hold, on an exhausted handle range or on short
 * memory. Opening fills the record's defaults from ColourScheme. Activation paints into a buffer,
 * and only RefreshScreen or RefreshTop puts that buffer on the screen. Closing in any order must
 * give back the exact screen, cursor and output target that existed before.
 */
#include "windows/window_stack.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "screen/compose.h"
#include "screen/cursor.h"
#include "screen/pages.h"
#include "screen/scheme.h"
#include "screen/screen.h"
#include "support/library.h"
#include "system/utilities.h"

namespace tamsel {
namespace {

// Adds three helpers to LibraryTest: a screen pattern where misplaced cells show, a one-call way
// to show a window, and the handle order of WindowList.
class WindowStackTest : public LibraryTest {
 protected:
  // The screen before any window: a pattern, so that every cell put back
  // in the wrong place shows.
  void FillPattern() {
    // Covers the 80x25 screen counted from 1. The attribute (column*7+row)%255+1 stays in 1..255,
    // so no cell has attribute zero; cell 1,1 gets 'C' with attribute 9.
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        sys.PokeCell(column, row, static_cast<uint8_t>('A' + (column + row) % 26),
                     static_cast<uint8_t>((column * 7 + row) % 255 + 1));
      }
    }
  }

  // Opens, activates and shows a window.
  WindowHandle Show(int x1, int y1, int x2, int y2, BoxStyle style = box::Single) {
    // RefreshScreen is needed because activation alone only paints the window's buffer, as
    // PaintingClearsTheWindowAndDrawsItsFrame checks.
    const WindowHandle handle = OpenWindow(x1, y1, x2, y2, style);
    ActivateWindow(handle);
    RefreshScreen();
    return handle;
  }

  std::vector<WindowHandle> Handles() const {
    std::vector<WindowHandle> handles;
    // Walks from the head through next, so the vector has list order; the tests expect that to be
    // opening order, oldest first.
    for (const WindowRecord* w = WindowList; w != nullptr; w = w->next) {
      handles.push_back(w->handle);
    }
    return handles;
  }
};

// ---------------- Handles and the list ----------------

TEST_F(WindowStackTest, HandlesFollowTheLargestOpenOne) {
  // Gaps are never refilled: after 2 closes, the largest open handle is 3, so d gets 4. Only once
  // 3 and 4 are closed does the largest drop to 1, which gives 2.
  const WindowHandle a = OpenWindow(1, 1, 10, 5, box::Single);
  const WindowHandle b = OpenWindow(2, 2, 11, 6, box::Single);
  const WindowHandle c = OpenWindow(3, 3, 12, 7, box::Single);
  EXPECT_EQ((std::vector<WindowHandle>{a, b, c}), (std::vector<WindowHandle>{1, 2, 3}));
  CloseWindow(b);
  const WindowHandle d = OpenWindow(4, 4, 13, 8, box::Single);
  EXPECT_EQ(d, 4);
  EXPECT_EQ(Handles(), (std::vector<WindowHandle>{1, 3, 4}));
  CloseWindow(c);
  CloseWindow(d);
  EXPECT_EQ(OpenWindow(5, 5, 14, 9, box::Single), 2);

  // Closing the oldest first: the next handle still follows the largest.
  CloseWindow(1);
  EXPECT_EQ(Handles(), (std::vector<WindowHandle>{2}));
  // Only 2 is open, so the new handle is 3 even though 1 is free.
  EXPECT_EQ(OpenWindow(1, 1, 5, 5, box::Single), 3);
  CloseWindow(2);
  CloseWindow(3);
  EXPECT_EQ(WindowList, nullptr);
  // With the list empty, numbering starts again at 1.
  EXPECT_EQ(OpenWindow(1, 1, 5, 5, box::Single), 1);
}

TEST_F(WindowStackTest, FindWindowNamesOpenWindowsAndZeroTheTopmost) {
  // Handle 0 means the topmost window, which is the newest in the list; with nothing open, both
  // lookups give null.
  EXPECT_EQ(FindWindow(0), nullptr);
  EXPECT_EQ(TopWindow(), nullptr);
  OpenWindow(1, 1, 10, 5, box::Single);
  OpenWindow(2, 2, 11, 6, box::Single);
  OpenWindow(3, 3, 12, 7, box::Single);
  CloseWindow(3);
  ASSERT_NE(FindWindow(0), nullptr);
  // After 3 closes, window 2 is the newest and so is the one handle 0 finds.
  EXPECT_EQ(FindWindow(0)->handle, 2);
  EXPECT_EQ(TopWindow(), FindWindow(2));
  EXPECT_EQ(FindWindow(1)->screenColumn, 1);
  EXPECT_EQ(FindWindow(3), nullptr);
  // The compose list is expected to share its head with the window list.
  EXPECT_EQ(ComposeList, WindowList);
}

TEST_F(WindowStackTest, NoWindowOpensWhenNoHandleIsLeft) {
  OpenWindow(1, 1, 10, 5, box::Single);
  // Forcing the only handle to 255 leaves no handle above it, so opening returns 0 and leaves the
  // list unchanged.
  FindWindow(1)->handle = 255;
  EXPECT_EQ(OpenWindow(2, 2, 11, 6, box::Single), 0);
  EXPECT_EQ(Handles(), (std::vector<WindowHandle>{255}));
  CloseWindow(255);
  // Once 255 is closed the list is empty and numbering restarts at 1.
  EXPECT_EQ(OpenWindow(2, 2, 11, 6, box::Single), 1);
}

TEST_F(WindowStackTest, NoWindowOpensWhenMemoryIsShort) {
  FillPattern();
  const std::vector<uint8_t> before = sys.VideoCells();
  // 20 x 10 cells need 400 bytes and the record; the reserve stays untouched.
  sys.SetFreeMemory(DefaultMemoryReserve + 400);
  // A failed open returns 0 and leaves no list entry, no background page and an unchanged screen.
  EXPECT_EQ(OpenWindow(1, 1, 20, 10, box::Single), 0);
  EXPECT_EQ(WindowList, nullptr);
  EXPECT_EQ(PageSlots[BackgroundPage], nullptr);
  EXPECT_EQ(sys.VideoCells(), before);

  // A lowered reserve makes the same memory enough.
  MemoryReserve = 0;
  // The same free memory is enough once MemoryReserve is zero, so the check adds the reserve to
  // the window's own needs.
  EXPECT_EQ(OpenWindow(1, 1, 20, 10, box::Single), 1);
}

TEST_F(WindowStackTest, RectanglesThatNoRecordCanHoldAreRefused) {
  EXPECT_EQ(OpenWindow(10, 5, 9, 8, box::Single), 0);     // no columns
  EXPECT_EQ(OpenWindow(10, 5, 12, 4, box::Single), 0);    // no rows
  EXPECT_EQ(OpenWindow(1, 1, 256, 5, box::Single), 0);    // 256 columns
  EXPECT_EQ(OpenWindow(200, 1, 210, 5, box::Single), 0);  // beyond the signed position
  EXPECT_EQ(WindowList, nullptr);
  EXPECT_EQ(OpenWindow(-5, 0, 5, 3, box::Single), 1);  // partly off the screen is fine
  EXPECT_EQ(FindWindow(1)->screenColumn, -5);
  // A negative position is kept as given; width is inclusive, 5-(-5)+1 = 11.
  EXPECT_EQ(FindWindow(1)->width, 11);
}

// ---------------- A new window ----------------

TEST_F(WindowStackTest, ANewWindowTakesTheDefaults) {
  // Distinct values in the first and last slots show that the copy covers the whole slot range.
  ColourScheme[scheme::FirstWindowColour] = 0x1E;
  ColourScheme[scheme::LastWindowColour] = 0x5A;
  const WindowHandle handle = OpenWindow(5, 3, 34, 12, box::Single);
  const WindowRecord& w = *FindWindow(handle);
  // Sizes are inclusive: 34-5+1 = 30 and 12-3+1 = 10.
  EXPECT_EQ(w.width, 30);
  EXPECT_EQ(w.height, 10);
  EXPECT_EQ(w.screenColumn, 5);
  EXPECT_EQ(w.screenRow, 3);
  EXPECT_EQ(w.flags, WindowModeFlag);
  EXPECT_TRUE(w.title.empty());
  EXPECT_FALSE(w.painted);
  // Two bytes per cell, character and attribute: 30*10*2 = 600.
  EXPECT_EQ(w.cells.size(), 30u * 10 * 2);
  // The clip limits start as the whole 80x25 screen.
  EXPECT_EQ((std::vector<int>{w.minColumn, w.minRow, w.maxColumn, w.maxRow}),
            (std::vector<int>{1, 1, 80, 25}));
  for (int slot = FirstColourSlot; slot <= LastColourSlot; ++slot) EXPECT_EQ(w.colours[slot], ColourScheme[slot]) << slot;
  EXPECT_EQ(CurrentWindow, nullptr);  // only activation makes it current
}

TEST_F(WindowStackTest, TheInnerRectangleFollowsTheFrameStyle) {
  struct Case {
    BoxStyle style;
    int left, top, right, bottom;
  };
  // Inner rectangles of a 30x10 window, in window coordinates. Style 0 uses all of it, and most
  // styles lose one cell on each side. Style 5 starts at row 4 but keeps row 10, style 9 starts at
  // row 5, and styles 7 and 8 lose two columns on each side.
  const std::vector<Case> cases = {
      {0, 1, 1, 30, 10}, {1, 2, 2, 29, 9}, {2, 2, 2, 29, 9}, {3, 2, 2, 29, 9},
      {4, 2, 2, 29, 9},  {5, 2, 4, 29, 10}, {6, 2, 2, 29, 9}, {7, 3, 2, 28, 9},
      {8, 3, 2, 28, 9},  {9, 2, 5, 29, 9},
  };
  for (const Case& c : cases) {
    const WindowHandle handle = OpenWindow(1, 1, 30, 10, c.style);
    const WindowRecord& w = *FindWindow(handle);
    EXPECT_EQ((std::vector<int>{w.innerLeft, w.innerTop, w.innerRight, w.innerBottom}),
              (std::vector<int>{c.left, c.top, c.right, c.bottom}))
        << "style " << int{c.style};
    CloseWindow(handle);
  }
  // A full-screen sunken window loses two columns on each side and one row at top and bottom:
  // 3..78 by 2..24.
  const WindowHandle help = OpenWindow(1, 1, 80, 25, box::Sunken);
  const WindowRecord& w = *FindWindow(help);
  EXPECT_EQ((std::vector<int>{w.width, w.height, w.innerLeft, w.innerTop, w.innerRight,
                              w.innerBottom}),
            (std::vector<int>{80, 25, 3, 2, 78, 24}));
}

TEST_F(WindowStackTest, ControlsColoursAndTitleChangeOnlyWhatTheySay) {
  const WindowHandle handle = OpenWindow(1, 1, 30, 10, box::Single);
  WindowRecord& w = *FindWindow(handle);
  const auto colours = w.colours;
  // Slots outside FirstColourSlot..LastColourSlot are ignored and leave the array unchanged.
  SetWindowColour(handle, FirstColourSlot - 1, 0x77);
  SetWindowColour(handle, LastColourSlot + 1, 0x77);
  EXPECT_EQ(w.colours, colours);
  SetWindowColour(handle, FirstColourSlot, 0x71);
  SetWindowColour(handle, LastColourSlot, 0x72);
  EXPECT_EQ(w.colours[FirstColourSlot], 0x71);
  EXPECT_EQ(w.colours[LastColourSlot], 0x72);

  // Value 2 sets no flag, while MovableControls adds WindowMovable; WindowModeFlag stays set in
  // both cases.
  SetWindowControls(handle, 2);
  EXPECT_EQ(w.flags, WindowModeFlag);
  SetWindowControls(handle, MovableControls);
  EXPECT_EQ(w.flags, WindowModeFlag | WindowMovable);

  // A 90-character title is cut to 80.
  SetWindowTitle(handle, std::string(90, 'T'));
  EXPECT_EQ(w.title, std::string(80, 'T'));

  // Handles that name no window change nothing and do not fail.
  SetWindowColour(7, FirstColourSlot, 0x11);
  SetWindowTitle(7, "x");
  SetWindowControls(7, MovableControls);
  ActivateWindow(7);
  PaintWindow(7);
  TargetWindow(7);
  CloseWindow(7);
  EXPECT_EQ(w.colours[FirstColourSlot], 0x71);
  EXPECT_EQ(Handles(), (std::vector<WindowHandle>{1}));
}

// ---------------- Painting ----------------

TEST_F(WindowStackTest, PaintingClearsTheWindowAndDrawsItsFrame) {
  // The frame runs from 11,6 to 30,10. The checks cover its corner and line characters in the
  // frame colour, and an inner area of 12..29 by 7..9 cleared to the interior colour.
  const WindowHandle handle = OpenWindow(11, 6, 30, 10, box::Single);
  SetWindowColour(handle, FrameSlot, 0x1F);
  SetWindowColour(handle, InteriorSlot, 0x17);
  // Activation makes the window current, paints it, and sends output to it in window mode.
  ActivateWindow(handle);
  EXPECT_EQ(CurrentWindow, FindWindow(handle));
  EXPECT_TRUE(FindWindow(handle)->painted);
  EXPECT_EQ(Target.window, FindWindow(handle));
  EXPECT_TRUE(Target.windowMode);
  // Nothing reaches the screen before a refresh.
  EXPECT_NE(sys.CharAt(11, 6), 0xDA);
  RefreshScreen();
  EXPECT_EQ(sys.CharAt(11, 6), 0xDA);
  EXPECT_EQ(sys.CharAt(30, 6), 0xBF);
  EXPECT_EQ(sys.CharAt(11, 10), 0xC0);
  EXPECT_EQ(sys.CharAt(20, 10), 0xC4);
  EXPECT_EQ(sys.AttrAt(11, 6), 0x1F);
  for (int row = 7; row <= 9; ++row) {
    EXPECT_EQ(sys.TextAt(12, row, 18), std::string(18, ' '));
    for (int column = 12; column <= 29; ++column) EXPECT_EQ(sys.AttrAt(column, row), 0x17);
  }
  // Writes in window mode count from the inner rectangle.
  WriteAt(1, 1, 0x1E, "Hi");
  // RefreshTop is enough to show writes to the topmost window. Inner 1,1 maps to screen 12,7, one
  // cell in from the frame at 11,6.
  RefreshTop();
  EXPECT_EQ(sys.TextAt(12, 7, 2), "Hi");
}

TEST_F(WindowStackTest, TitlesAreCutToTheRoomOfTheFrame) {
  struct Case {
    BoxStyle style;
    int titleLength;
    int row;
    std::string shown;
  };
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // On a 30-wide frame row a title of 19 fits. A longer one shows its first 18 characters and two
  // dots. Styles 5 and 9 put the title on row 2, where these lengths are not cut.
  const std::vector<Case> cases = {
      {4, 20, 1, letters.substr(0, 18) + ".."},
      {4, 19, 1, letters.substr(0, 19)},
      {1, 25, 1, letters.substr(0, 18) + ".."},
      {7, 20, 1, letters.substr(0, 18) + ".."},
      {5, 25, 2, letters.substr(0, 25)},  // no cutting on the title row of style 5
      {9, 22, 2, letters.substr(0, 22)},
  };
  for (const Case& c : cases) {
    const WindowHandle handle = OpenWindow(1, 1, 30, 10, c.style);
    SetWindowTitle(handle, letters.substr(0, static_cast<size_t>(c.titleLength)));
    SetWindowColour(handle, TitleSlot, 0x4E);
    ActivateWindow(handle);
    RefreshScreen();
    // The title is centred: 20 shown characters start at (30-20)/2+1 = 6.
    const int start = (30 - static_cast<int>(c.shown.size())) / 2 + 1;
    EXPECT_EQ(sys.TextAt(start, c.row, static_cast<int>(c.shown.size())), c.shown)
        << "style " << int{c.style} << ", title " << c.titleLength;
    EXPECT_EQ(sys.AttrAt(start, c.row), 0x4E) << "style " << int{c.style};
    CloseWindow(handle);
  }
}

TEST_F(WindowStackTest, StylesWithATitleRowColourItWhole) {
  // The whole first row takes TitleRowSlot, the title's own cells included, although TitleSlot is
  // also set. "Title" starts at (30-5)/2+1 = 13.
  const WindowHandle handle = OpenWindow(1, 1, 30, 10, box::TopRow);
  SetWindowTitle(handle, "Title");
  SetWindowColour(handle, TitleRowSlot, 0x3B);
  SetWindowColour(handle, TitleSlot, 0x4E);
  ActivateWindow(handle);
  RefreshScreen();
  EXPECT_EQ(sys.TextAt(13, 1, 5), "Title");
  for (int column = 1; column <= 30; ++column) EXPECT_EQ(sys.AttrAt(column, 1), 0x3B) << column;
}

TEST_F(WindowStackTest, ThreeDimensionalFramesClearTheirInnerArea) {
  // In a 20x8 raised frame, the inner area 3..18 by 2..7 must be spaces in the interior colour.
  const WindowHandle handle = OpenWindow(1, 1, 20, 8, box::Raised);
  SetWindowColour(handle, InteriorSlot, 0x2A);
  ActivateWindow(handle);
  RefreshScreen();
  for (int row = 2; row <= 7; ++row) {
    for (int column = 3; column <= 18; ++column) {
      EXPECT_EQ(sys.AttrAt(column, row), 0x2A) << column << "," << row;
      EXPECT_EQ(sys.CharAt(column, row), ' ') << column << "," << row;
    }
  }
}

TEST_F(WindowStackTest, ThreeDimensionalFramesTakeFillAndEdgeFromTheirSlots) {
  // Style 7 fills in slot 6 and draws its dark edges in slot 5; style 8 the
  // other way round.
  struct Case {
    BoxStyle style;
    uint8_t fill, edge;
  };
  // Both styles get the same slot values, so only the style decides which colour fills and which
  // draws the edge. FrameSlot's 0x4C should appear in none of the checked cells.
  for (const Case& c : std::vector<Case>{{7, 0x6B, 0x5A}, {8, 0x5A, 0x6B}}) {
    SCOPED_TRACE(int{c.style});
    const WindowHandle handle = OpenWindow(1, 1, 20, 8, c.style);
    SetWindowColour(handle, Frame3DSlotA, 0x5A);
    SetWindowColour(handle, Frame3DSlotB, 0x6B);
    SetWindowColour(handle, FrameSlot, 0x4C);
    ActivateWindow(handle);
    RefreshScreen();
    EXPECT_EQ(sys.AttrAt(1, 4), c.fill);   // the outer column stays filled
    EXPECT_EQ(sys.AttrAt(2, 4), c.fill);   // the light left line
    EXPECT_EQ(sys.AttrAt(10, 1), c.fill);  // the light top line
    EXPECT_EQ(sys.AttrAt(19, 4), c.edge);  // the dark right line
    EXPECT_EQ(sys.AttrAt(10, 8), c.edge);  // the dark bottom line
    CloseWindow(handle);
  }
}

// ---------------- Closing ----------------

TEST_F(WindowStackTest, ClosingTheLastWindowPutsTheScreenBackExactly) {
  struct Order {
    const char* name;
    std::vector<WindowHandle> closing;
  };
  // Three closing orders, and each must end with the exact pre-window screen.
  const std::vector<Order> orders = {
      {"newest first", {3, 2, 1}}, {"oldest first", {1, 2, 3}}, {"middle first", {2, 3, 1}}};
  for (const Order& order : orders) {
    SCOPED_TRACE(order.name);
    Restart();
    FillPattern();
    // A page window, cursor position and cursor shape that differ from the start, all of which the
    // last close must put back.
    SetWindow(5, 4, 60, 20);
    SetCursorPos(7, 9);
    SetCursorShape(3, 5);
    const std::vector<uint8_t> before = sys.VideoCells();
    const int cursorColumn = sys.CursorColumn();
    const int cursorRow = sys.CursorRow();

    Show(2, 2, 40, 12);
    WriteAt(2, 2, 0x4F, "first");
    // The windows overlap, and the third reaches off the screen (column -10, rows up to 30).
    // Styles 7 and 4 bring restoring into play for clipped cells and 3D frames.
    Show(30, 8, 70, 20, 7);
    // Hiding the cursor while windows are open must not outlast the last close: shape 3..5 is
    // expected back.
    HideCursor();
    Show(-10, 20, 20, 30, 4);
    WriteAt(1, 1, 0x4F, "third");
    RefreshScreen();
    // Keeps the test from passing trivially: the windows must have changed the screen.
    ASSERT_NE(sys.VideoCells(), before);

    for (WindowHandle handle : order.closing) CloseWindow(handle);
    EXPECT_EQ(sys.VideoCells(), before);
    EXPECT_EQ(sys.CursorColumn(), cursorColumn);
    EXPECT_EQ(sys.CursorRow(), cursorRow);
    EXPECT_EQ(sys.CursorStart(), 3);
    EXPECT_EQ(sys.CursorEnd(), 5);
    EXPECT_EQ(Target.kind, TargetKind::Page);
    EXPECT_TRUE(Target.onScreen);
    EXPECT_EQ((std::vector<int>{Target.windowLeft, Target.windowTop, Target.windowRight,
                                Target.windowBottom}),
              (std::vector<int>{5, 4, 60, 20}));
    // Once the last window is gone, no background page or compose state remains.
    EXPECT_EQ(PageSlots[BackgroundPage], nullptr);
    EXPECT_EQ(ComposeList, nullptr);
    EXPECT_EQ(ComposeBackground, nullptr);
    EXPECT_EQ(CurrentWindow, nullptr);
  }
}

TEST_F(WindowStackTest, ClosingAWindowBehindRecomposesTheOthers) {
  FillPattern();
  const std::vector<uint8_t> before = sys.VideoCells();
  const WindowHandle a = Show(1, 1, 20, 10);
  const WindowHandle b = Show(50, 1, 70, 10);
  const WindowHandle c = Show(10, 15, 30, 20);
  // c is topmost and the target when this runs, so this sets c's cursor at inner 4,3.
  SetCursorPos(4, 3);  // the topmost window's own cursor
  // Activating and targeting a does not keep it current: after b closes, the topmost window, c, is
  // current.
  ActivateWindow(a);
  TargetWindow(a);
  CloseWindow(b);

  EXPECT_EQ(Handles(), (std::vector<WindowHandle>{a, c}));
  EXPECT_EQ(CurrentWindow, FindWindow(c));
  EXPECT_EQ(Target.window, FindWindow(a));  // the target was not closed: it stays
  // Where b stood, the background shows again; a and c still show.
  EXPECT_EQ(sys.CharAt(60, 5), before[((5 - 1) * 80 + 59) * 2]);
  EXPECT_EQ(sys.CharAt(1, 1), 0xDA);
  EXPECT_EQ(sys.CharAt(10, 15), 0xDA);
  // The hardware cursor stands on c's own cursor; a's cursor is untouched.
  EXPECT_EQ(sys.CursorColumn(), 10 + 1 + 4 - 1);
  EXPECT_EQ(sys.CursorRow(), 15 + 1 + 3 - 1);
  EXPECT_EQ(FindWindow(a)->cursorColumn, 1);

  // Closing the target hands the output to the topmost window.
  CloseWindow(a);
  EXPECT_EQ(Target.window, FindWindow(c));
  EXPECT_TRUE(Target.onScreen);
}

TEST_F(WindowStackTest, ErrorTextNamesAnyFailure) {
  // Nothing has failed yet, so the code is zero. Any nonzero code, up to 65535, gives the same
  // text.
  EXPECT_EQ(WindowError, 0);
  EXPECT_EQ(WindowErrorText(0), "");
  EXPECT_EQ(WindowErrorText(1), "Internal Window error");
  EXPECT_EQ(WindowErrorText(65535), "Internal Window error");
}

}  // namespace
}  // namespace tamsel
