/*
 * Tests the cursor module: reading the hardware cursor back through the BIOS, choosing a shape
 * from the character height of each display type, and keeping a separate cursor for saved pages
 * and window records. SetCursorPos positions are relative to the current window unless absolute
 * mode is on, while PlaceCursor ignores the window. A topmost window record passes its cursor to
 * the hardware only while the resulting cell lies on the screen, and hides the hardware cursor
 * otherwise. A window that is not on top, or a saved page, keeps its cursor in its own fields and
 * leaves the hardware alone.
 */
#include "screen/cursor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "screen/pages.h"
#include "screen/screen.h"
#include "screen/window_record.h"
#include "support/library.h"
#include "system/detection.h"

namespace tamsel {
namespace {

// A window record as the window module keeps one: cells for the whole
// window, its screen position and, with window mode, an inner rectangle one
// cell in from every edge.
WindowRecord MakeWindow(int8_t column, int8_t row, uint8_t width, uint8_t height,
                        bool windowMode) {
  WindowRecord window;
  // Two bytes per cell, so a 20x6 window holds 240 bytes.
  window.cells.assign(static_cast<size_t>(width) * height * 2, 0);
  window.width = width;
  window.height = height;
  window.screenColumn = column;
  window.screenRow = row;
  window.flags = windowMode ? WindowModeFlag : 0;
  // In window mode, the inner rectangle runs from column and row 2 to one short of each far edge;
  // without it, the inner right and bottom reach the full width and height.
  if (windowMode) {
    window.innerLeft = 2;
    window.innerTop = 2;
    window.innerRight = static_cast<uint8_t>(width - 1);
    window.innerBottom = static_cast<uint8_t>(height - 1);
  } else {
    window.innerRight = width;
    window.innerBottom = height;
  }
  return window;
}


class CursorTest : public LibraryTest {
 protected:
  // A visible hardware cursor in the top-left corner.
  void ResetHardware() {
    sys.SetCursorPosition(0, 0, 0);
    sys.SetCursorShape(6, 7);
  }
};

TEST_F(CursorTest, HiddenCursorReadsBackAsShapeZero) {
  // Showing first makes sure the hidden state comes from HideCursor; a hidden cursor then reports
  // both scan lines as 0.
  ShowCursor();
  HideCursor();
  EXPECT_TRUE(sys.CursorHidden());
  uint8_t column = 0, row = 0, start = 99, end = 99;
  GetCursor(column, row, start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 0);
}

TEST_F(CursorTest, ScreenCursorIsReadFromTheBiosOneBasedAndMasked) {
  // The arguments are page, row and column, zero-based, so row 4 and column 9 read back as row 5,
  // column 10. Scan lines keep only their low four bits: 0x2E gives 0x0E and 0x1F gives 0x0F.
  sys.SetCursorPosition(0, 4, 9);
  sys.SetCursorShape(0x2E, 0x1F);
  uint8_t column = 0, row = 0, start = 0, end = 0;
  GetCursor(column, row, start, end);
  EXPECT_EQ(column, 10);
  EXPECT_EQ(row, 5);
  EXPECT_EQ(start, 0x0E);
  EXPECT_EQ(end, 0x0F);
}

struct ShapeCase {
  const char* name;
  DisplaySetup display;
  // Character height the simulated BIOS reports; per the cases below, only VGA takes it.
  uint16_t biosHeight;
  uint8_t displayType;
  uint8_t start;
  uint8_t end;
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class ShowCursorTest : public LibraryTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(ShowCursorTest, ShapeSuitsTheCharacterHeight) {
  const ShapeCase& c = GetParam();
  sys.Display() = c.display;
  sys.Display().characterHeight = c.biosHeight;
  Restart();
  ASSERT_EQ(DisplayType, c.displayType);

  // ShowCursor puts the cursor on lines height-3 and height-2 of the character cell, so CharHeight
  // is end + 2: a 16-line VGA gives 13 to 14 and a 14-line one gives 11 to 12.
  ShowCursor();
  EXPECT_EQ(sys.CursorStart(), c.start);
  EXPECT_EQ(sys.CursorEnd(), c.end);
  EXPECT_EQ(CharHeight(), c.end + 2);
}

// MDA keeps 11 to 12, and CGA and EGA colour keep 5 to 6, even when the BIOS reports 16 or 14
// lines.
INSTANTIATE_TEST_SUITE_P(
    Displays, ShowCursorTest,
    ::testing::Values(ShapeCase{"Vga16", DisplaySetup::VgaColour(), 16, display::VgaColour, 13, 14},
                      ShapeCase{"Vga14", DisplaySetup::VgaColour(), 14, display::VgaColour, 11, 12},
                      // Monochrome, CGA and EGA colour do not ask the BIOS.
                      ShapeCase{"Mda", DisplaySetup::Mda(), 16, display::Mda, 11, 12},
                      ShapeCase{"Cga", DisplaySetup::Cga(), 16, display::Cga, 5, 6},
                      ShapeCase{"Ega", DisplaySetup::EgaColour(), 14, display::EgaColour, 5, 6}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

TEST_F(CursorTest, SavedPageKeepsACursorOfItsOwn) {
  ResetHardware();
  CreatePage(2, 80, 25);
  // Page 2 gets a full 80x25 window before being selected, so SetCursorPos(7, 8) counts from its
  // top-left corner.
  PageSlots[2]->windowRight = 80;
  PageSlots[2]->windowBottom = 25;
  SelectPage(2);

  SetCursorPos(7, 8);
  ShowCursor();  // a page that is not the screen takes 8 lines on VGA
  uint8_t column = 0, row = 0, start = 0, end = 0;
  GetCursor(column, row, start, end);
  EXPECT_EQ(column, 7);
  EXPECT_EQ(row, 8);
  EXPECT_EQ(start, 5);
  EXPECT_EQ(end, 6);
  EXPECT_EQ(CursorCol(), 7);
  EXPECT_EQ(CursorRow(), 8);

  // On a page, PlaceCursor only updates the page's own cursor fields.
  PlaceCursor(30, 12);
  EXPECT_EQ(PageSlots[2]->cursorColumn, 30);
  EXPECT_EQ(PageSlots[2]->cursorRow, 12);

  // The hardware cursor was never touched.
  EXPECT_EQ(sys.CursorColumn(), 1);
  EXPECT_EQ(sys.CursorRow(), 1);
  EXPECT_EQ(sys.CursorStart(), 6);
  EXPECT_EQ(sys.CursorEnd(), 7);
}

TEST_F(CursorTest, PageCharHeightOnMonochromeIsFourteen) {
  sys.Display() = DisplaySetup::Mda();
  Restart();
  CreatePage(2, 80, 25);
  SelectPage(2);
  EXPECT_EQ(CharHeight(), 14);
}

TEST_F(CursorTest, ScreenWindowOffsetsTheCursor) {
  // A window at (11, 6) offsets SetCursorPos(5, 3) to screen column 11 + 5 - 1 = 15 and row 6 + 3
  // - 1 = 8. CursorCol and CursorRow still report the window-relative 5 and 3.
  SetWindow(11, 6, 70, 20);
  SetCursorPos(5, 3);
  EXPECT_EQ(CursorCol(), 5);
  EXPECT_EQ(CursorRow(), 3);
  EXPECT_EQ(sys.CursorColumn(), 15);
  EXPECT_EQ(sys.CursorRow(), 8);

  // Without window mode the same call is absolute.
  SetAbsolute(true);
  SetCursorPos(5, 3);
  EXPECT_EQ(sys.CursorColumn(), 5);
  EXPECT_EQ(sys.CursorRow(), 3);
  // In absolute mode, CursorCol reports the screen column.
  EXPECT_EQ(CursorCol(), 5);

  // PlaceCursor ignores the window in either mode.
  SetAbsolute(false);
  PlaceCursor(2, 2);
  EXPECT_EQ(sys.CursorColumn(), 2);
  EXPECT_EQ(sys.CursorRow(), 2);
}

struct WindowCursorCase {
  bool windowMode;
  uint8_t column;      // passed to SetCursorPos, row 2
  int screenColumn;    // where the hardware cursor goes; 0: turned off
};

class WindowCursorTest : public CursorTest,
                         public ::testing::WithParamInterface<WindowCursorCase> {};

// A topmost window whose left edge lies at screen column -2, row 5.
TEST_P(WindowCursorTest, CursorOfAWindowPartlyOffTheScreen) {
  const WindowCursorCase& c = GetParam();
  WindowRecord window = MakeWindow(-2, 5, 20, 6, c.windowMode);
  // Passing true makes the window topmost, so its cursor may reach the hardware.
  SelectWindowTarget(window, true);
  // The hardware is reset after selecting, so later checks see only what SetCursorPos did.
  ResetHardware();

  // Without window mode, window column c lands on screen column -2 + c - 1, so 4 gives 1 and 20
  // gives 17, and row 2 lands on row 6. Window mode adds one for the inner rectangle, giving c - 2
  // and row 7. A result below 1 hides the hardware cursor and leaves its column at 1.
  SetCursorPos(c.column, 2);
  EXPECT_EQ(window.cursorColumn, c.column);
  EXPECT_EQ(window.cursorRow, 2);
  EXPECT_EQ(CursorCol(), c.column);
  EXPECT_EQ(CursorRow(), 2);
  if (c.screenColumn == 0) {
    EXPECT_TRUE(sys.CursorHidden());
    EXPECT_EQ(sys.CursorColumn(), 1);
  } else {
    EXPECT_FALSE(sys.CursorHidden());
    EXPECT_EQ(sys.CursorColumn(), c.screenColumn);
    EXPECT_EQ(sys.CursorRow(), c.windowMode ? 7 : 6);
  }
}

// Columns 1 and 3 give screen columns -2 and 0, both off the screen.
INSTANTIATE_TEST_SUITE_P(Columns, WindowCursorTest,
                         ::testing::Values(WindowCursorCase{false, 1, 0},
                                           WindowCursorCase{false, 3, 0},
                                           WindowCursorCase{false, 4, 1},
                                           WindowCursorCase{false, 6, 3},
                                           WindowCursorCase{false, 20, 17},
                                           // The inner rectangle starts one column in.
                                           WindowCursorCase{true, 2, 0},
                                           WindowCursorCase{true, 3, 1},
                                           WindowCursorCase{true, 10, 8}));

TEST_F(CursorTest, WindowBelowTheScreenBottomTurnsTheCursorOff) {
  // A window at row 24 puts its row 2 on screen row 25, the last one. Row 3 would be 26, so the
  // cursor is hidden and the hardware row stays 25.
  WindowRecord window = MakeWindow(10, 24, 20, 5, false);
  SelectWindowTarget(window, true);
  ResetHardware();
  SetCursorPos(1, 2);
  EXPECT_EQ(sys.CursorColumn(), 10);
  EXPECT_EQ(sys.CursorRow(), 25);
  SetCursorPos(1, 3);
  EXPECT_TRUE(sys.CursorHidden());
  EXPECT_EQ(sys.CursorRow(), 25);
}

TEST_F(CursorTest, WindowThatIsNotOnTopLeavesTheHardwareAlone) {
  WindowRecord window = MakeWindow(10, 5, 20, 6, true);
  // The window is not on top, so position and shape are stored in the record and read back from
  // it, while the hardware keeps the reset values.
  SelectWindowTarget(window, false);
  ResetHardware();

  SetCursorPos(4, 3);
  SetCursorShape(2, 3);
  uint8_t column = 0, row = 0, start = 0, end = 0;
  GetCursor(column, row, start, end);
  EXPECT_EQ(column, 4);
  EXPECT_EQ(row, 3);
  EXPECT_EQ(start, 2);
  EXPECT_EQ(end, 3);
  EXPECT_EQ(sys.CursorColumn(), 1);
  EXPECT_EQ(sys.CursorRow(), 1);
  EXPECT_EQ(sys.CursorStart(), 6);
  EXPECT_EQ(sys.CursorEnd(), 7);
}

TEST_F(CursorTest, WindowShapeReachesTheHardwareOnlyWhenItsCursorIsOnScreen) {
  WindowRecord window = MakeWindow(-2, 5, 20, 6, false);
  SelectWindowTarget(window, true);
  ResetHardware();

  // With the cursor on screen, a new shape goes to the hardware as well as the record, and hiding
  // stores 0 to 0 in the record.
  SetCursorPos(5, 1);  // screen column 2
  SetCursorShape(3, 4);
  EXPECT_EQ(sys.CursorStart(), 3);
  EXPECT_EQ(sys.CursorEnd(), 4);
  HideCursor();
  EXPECT_TRUE(sys.CursorHidden());
  EXPECT_EQ(window.cursorStart, 0);
  EXPECT_EQ(window.cursorEnd, 0);

  SetCursorPos(2, 1);  // screen column -1: turned off
  // The hardware shape is set directly, so it can be seen that the next shape reaches only the
  // record.
  sys.SetCursorShape(6, 7);
  SetCursorShape(9, 10);
  EXPECT_EQ(window.cursorStart, 9);
  EXPECT_EQ(window.cursorEnd, 10);
  EXPECT_EQ(sys.CursorStart(), 6);
  EXPECT_EQ(sys.CursorEnd(), 7);
}

TEST_F(CursorTest, SetBlinkSelectsBlinkOrBrightBackgrounds) {
  // The simulated display's blinking state follows the flag both ways.
  SetBlink(false);
  EXPECT_FALSE(sys.Blinking());
  SetBlink(true);
  EXPECT_TRUE(sys.Blinking());
}

}  // namespace
}  // namespace tamsel
