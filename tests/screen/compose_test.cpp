/*
 * Tests how a chain of window records is laid over a background image into a work buffer and then
 * onto the screen. The checks cover the shadow on the right and below or on the left and above,
 * clipped at every screen edge. Backgrounds and windows fill their cells with position-dependent
 * letters, so a cell copied from the wrong place shows. `RefreshTop` reuses the last composed
 * image and lays only the top window over it, until the first composition has been done. Other
 * tests check that pointer hiding wraps each refresh, and that a 20-row screen uses a saved page
 * as its background.
 */
#include "screen/compose.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "keyboard/mouse.h"
#include "screen/boxes.h"
#include "screen/pages.h"
#include "screen/screen.h"
#include "screen/window_record.h"
#include "support/library.h"

namespace tamsel {
namespace {

constexpr uint8_t BackgroundAttr = 0x17;
constexpr uint8_t WindowAttr = 0x4F;

// Lower-case letters for the background, capitals for windows, both varying
// with the position so that a cell copied from the wrong place shows.
uint8_t BackgroundChar(int column, int row) {
  // Column 1, row 1 gives (5 + 11) % 26 = 16, which is 'q'.
  return static_cast<uint8_t>('a' + (column * 5 + row * 11) % 26);
}
// Column 1, row 1 gives (7 + 3) % 26 = 10, which is 'K'.
uint8_t WindowChar(int column, int row) {
  return static_cast<uint8_t>('A' + (column * 7 + row * 3) % 26);
}

// A window record as the window module keeps one, its cells in the pattern.
WindowRecord MakeWindow(int column, int row, int width, int height, uint8_t attr = WindowAttr) {
  WindowRecord window;
  window.width = static_cast<uint8_t>(width);
  window.height = static_cast<uint8_t>(height);
  window.screenColumn = static_cast<int8_t>(column);
  window.screenRow = static_cast<int8_t>(row);
  window.cells.resize(static_cast<size_t>(width) * height * 2);
  for (int y = 1; y <= height; ++y) {
    for (int x = 1; x <= width; ++x) {
      const size_t at = static_cast<size_t>(((y - 1) * width + x - 1) * 2);
      window.cells[at] = WindowChar(x, y);
      window.cells[at + 1] = attr;
    }
  }
  return window;
}

// Changes one window cell after a composition, to show whether a later refresh rebuilds that
// window.
void PutCell(WindowRecord& window, int x, int y, uint8_t ch, uint8_t attr) {
  const size_t at = static_cast<size_t>(((y - 1) * window.width + x - 1) * 2);
  window.cells[at] = ch;
  window.cells[at + 1] = attr;
}

// Bounds are inclusive on all four sides.
struct Rect {
  int left, top, right, bottom;
  bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// The background buffer belongs to the fixture and `ComposeBackground` points into it, so it must
// outlive every refresh in the test.
class ComposeTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    background_.resize(80 * 25 * 2);
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        const size_t at = static_cast<size_t>(((row - 1) * 80 + column - 1) * 2);
        background_[at] = BackgroundChar(column, row);
        background_[at + 1] = BackgroundAttr;
      }
    }
    ComposeBackground = background_.data();
  }

  // Dots in 0x02 match neither pattern, so any write to the screen shows.
  void PaintScreen() { sys.FillScreen('.', 0x02); }

  std::vector<uint8_t> background_;
};

struct ComposeCase {
  const char* name;
  int column, row, width, height;
  uint8_t direction;
  std::vector<Rect> shadow;  // screen cells whose attribute becomes the shadow's
};

void PrintTo(const ComposeCase& c, std::ostream* os) { *os << c.name; }

class ComposeCaseTest : public ComposeTest, public ::testing::WithParamInterface<ComposeCase> {};

// One window over the background: inside its clipped rectangle the screen shows
// the window's own cells, in the shadow the background's characters in the
// shadow attribute, and the background everywhere else.
TEST_P(ComposeCaseTest, WindowAndShadowAreClippedAtTheScreenEdges) {
  const ComposeCase& c = GetParam();
  WindowRecord window = MakeWindow(c.column, c.row, c.width, c.height);
  ComposeList = &window;
  ShadowDirection = c.direction;

  RefreshScreen();

  int wrong = 0;
  for (int y = 1; y <= 25; ++y) {
    for (int x = 1; x <= 80; ++x) {
      const bool inWindow = x >= c.column && x <= c.column + c.width - 1 && y >= c.row &&
                            y <= c.row + c.height - 1;
      const bool inShadow = std::any_of(c.shadow.begin(), c.shadow.end(),
                                        [&](const Rect& r) { return r.Contains(x, y); });
      uint8_t ch = BackgroundChar(x, y);
      uint8_t attr = inShadow ? ShadowAttr : BackgroundAttr;
      if (inWindow) {
        ch = WindowChar(x - c.column + 1, y - c.row + 1);
        attr = WindowAttr;
      }
      if ((sys.CharAt(x, y) != ch || sys.AttrAt(x, y) != attr) && ++wrong <= 5) {
        ADD_FAILURE() << "cell " << x << "," << y << ": '" << sys.CharAt(x, y) << "' "
                      << std::hex << int{sys.AttrAt(x, y)} << ", expected '" << ch << "' "
                      << int{attr};
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

constexpr uint8_t RightDown = ShadowRight | ShadowDown;

// "Inside" traces as follows: the window covers columns 10 to 29 and rows 5 to 9, its right shadow
// is columns 30 and 31 on rows 6 to 10, and its bottom shadow is row 10 from column 12 to 31. In
// "OffRight", columns 75 to 84 show only up to 80, and the bottom strip is cut to columns 77 to
// 80. Direction 0 puts the shadow on the left and above. In "LeftUpAtTopLeft" only column 1, rows
// 1 to 2, remains of it. `ShadowNone` suppresses the shadow even with other bits set.
INSTANTIATE_TEST_SUITE_P(
    Edges, ComposeCaseTest,
    ::testing::Values(
        ComposeCase{"Inside", 10, 5, 20, 5, RightDown, {{30, 6, 31, 10}, {12, 10, 31, 10}}},
        // Columns 5 to 10 of the window in screen columns 1 to 6.
        ComposeCase{"OffLeft", -3, 5, 10, 5, RightDown, {{7, 6, 8, 10}, {1, 10, 8, 10}}},
        ComposeCase{"OffRight", 75, 5, 10, 5, RightDown, {{77, 10, 80, 10}}},
        ComposeCase{"BottomOnRow25", 10, 21, 20, 5, RightDown, {{30, 22, 31, 25}}},
        ComposeCase{"OffBottom", 10, 23, 20, 5, RightDown, {{30, 24, 31, 25}}},
        ComposeCase{"OffTop", 10, -2, 20, 5, RightDown, {{30, 1, 31, 3}, {12, 3, 31, 3}}},
        ComposeCase{"RightStripHalfOnScreen", 79, 1, 1, 3, RightDown, {{80, 2, 80, 4}}},
        // Nothing of the window shows, so not even the shadow that would.
        ComposeCase{"JustLeftOfScreen", -19, 5, 20, 5, RightDown, {}},
        ComposeCase{"JustAboveScreen", 10, -4, 20, 5, RightDown, {}},
        ComposeCase{"RightOfScreen", 81, 5, 10, 5, RightDown, {}},
        ComposeCase{"BelowScreen", 10, 26, 20, 5, RightDown, {}},
        ComposeCase{"FarCorner", 127, 127, 10, 10, RightDown, {}},
        ComposeCase{"WholeScreen", 1, 1, 80, 25, RightDown, {}},
        ComposeCase{"LargerThanScreen", -5, -5, 100, 40, RightDown, {}},
        ComposeCase{"LargestFromFarthestOff", -128, -128, 255, 255, RightDown, {}},
        ComposeCase{"LeftUp", 10, 5, 20, 5, 0, {{8, 4, 9, 8}, {8, 4, 27, 4}}},
        ComposeCase{"LeftUpAtTopLeft", 2, 1, 5, 3, 0, {{1, 1, 1, 2}}},
        ComposeCase{"NoShadow", 10, 5, 20, 5, RightDown | ShadowNone, {}}),
    [](const ::testing::TestParamInfo<ComposeCase>& info) { return std::string(info.param.name); });

// These are the defaults straight after start: the platform's work buffer, a right-and-down
// shadow, no windows, and nothing composed yet.
TEST_F(ComposeTest, StartsWithTheWorkBufferAndRightDownShadow) {
  EXPECT_EQ(ComposeWork, sys.WorkBuffer());
  EXPECT_EQ(ShadowDirection, ShadowRight | ShadowDown);
  EXPECT_EQ(ComposeList, nullptr);
  EXPECT_FALSE(Composed);
}

// The upper window's shadow at screen (30, 6) lands on the lower window's cell (30 − 5 + 1, 6 − 3
// + 1) = (26, 4). At (20, 10) it lands on cell (16, 8), keeping that cell's character.
TEST_F(ComposeTest, UpperWindowCoversTheLowerAndShadesIt) {
  WindowRecord lower = MakeWindow(5, 3, 30, 10, 0x30);  // columns 5-34, rows 3-12
  WindowRecord upper = MakeWindow(10, 5, 20, 5);        // columns 10-29, rows 5-9
  lower.next = &upper;
  ComposeList = &lower;
  RefreshScreen();

  EXPECT_EQ(sys.CharAt(5, 3), WindowChar(1, 1));
  EXPECT_EQ(sys.AttrAt(5, 3), 0x30);
  EXPECT_EQ(sys.CharAt(10, 5), WindowChar(1, 1));
  EXPECT_EQ(sys.AttrAt(10, 5), WindowAttr);
  // The upper window's shadow darkens the lower window's cells.
  EXPECT_EQ(sys.CharAt(30, 6), WindowChar(26, 4));
  EXPECT_EQ(sys.AttrAt(30, 6), ShadowAttr);
  EXPECT_EQ(sys.CharAt(20, 10), WindowChar(16, 8));
  EXPECT_EQ(sys.AttrAt(20, 10), ShadowAttr);
  // The lower window's own shadow falls on the background.
  EXPECT_EQ(sys.CharAt(35, 4), BackgroundChar(35, 4));
  EXPECT_EQ(sys.AttrAt(35, 4), ShadowAttr);
  EXPECT_EQ(sys.AttrAt(7, 13), ShadowAttr);
  EXPECT_EQ(sys.AttrAt(60, 20), BackgroundAttr);
}

// After one full composition, `RefreshTop` rebuilds only the top window, so edits to the lower
// window and the background stay hidden until `RefreshScreen` runs.
TEST_F(ComposeTest, RefreshTopLaysOnlyTheTopWindowOverTheLastImage) {
  WindowRecord lower = MakeWindow(5, 3, 30, 10, 0x30);
  WindowRecord upper = MakeWindow(10, 5, 20, 5);
  lower.next = &upper;
  ComposeList = &lower;
  RefreshScreen();
  ASSERT_TRUE(Composed);

  PutCell(lower, 1, 1, 'L', 0x30);
  PutCell(upper, 1, 1, 'U', WindowAttr);
  background_[0] = 'B';
  RefreshTop();
  EXPECT_EQ(sys.CharAt(10, 5), 'U');
  EXPECT_EQ(sys.CharAt(5, 3), WindowChar(1, 1)) << "the lower window is not rebuilt";
  EXPECT_EQ(sys.CharAt(1, 1), BackgroundChar(1, 1)) << "nor the background";

  RefreshScreen();
  EXPECT_EQ(sys.CharAt(5, 3), 'L');
  EXPECT_EQ(sys.CharAt(1, 1), 'B');
}

// With `Composed` still false there is no image to reuse, so `RefreshTop` composes the whole chain
// and sets `Composed`.
TEST_F(ComposeTest, RefreshTopBeforeAnyCompositionComposesEverything) {
  WindowRecord lower = MakeWindow(5, 3, 30, 10, 0x30);
  WindowRecord upper = MakeWindow(10, 5, 20, 5);
  lower.next = &upper;
  ComposeList = &lower;
  RefreshTop();
  EXPECT_TRUE(Composed);
  EXPECT_EQ(sys.CharAt(1, 1), BackgroundChar(1, 1));
  EXPECT_EQ(sys.CharAt(5, 3), WindowChar(1, 1));
  EXPECT_EQ(sys.AttrAt(5, 3), 0x30);
  EXPECT_EQ(sys.AttrAt(10, 5), WindowAttr);
}

// `ComposeScreen(false)` fills only the work buffer. Offset (4 × 80 + 9) × 2 is column 10, row 5.
TEST_F(ComposeTest, ComposingWithoutShowingLeavesTheScreen) {
  PaintScreen();
  const std::vector<uint8_t> before = sys.VideoCells();
  WindowRecord window = MakeWindow(10, 5, 20, 5);
  ComposeList = &window;
  ComposeScreen(false);
  EXPECT_EQ(sys.VideoCells(), before);
  const size_t at = (4 * 80 + 9) * 2;  // column 10, row 5
  EXPECT_EQ(sys.WorkBuffer()[at], WindowChar(1, 1));
  EXPECT_EQ(sys.WorkBuffer()[0], BackgroundChar(1, 1));
}

// With no window records, neither kind of refresh changes the screen, though the first one still
// sets `Composed`.
TEST_F(ComposeTest, EmptyListChangesNothing) {
  PaintScreen();
  const std::vector<uint8_t> before = sys.VideoCells();
  ComposeScreen(true);
  RefreshTop();  // not composed yet: a full refresh of nothing
  EXPECT_TRUE(Composed);
  RefreshTop();
  RefreshScreen();
  EXPECT_EQ(sys.VideoCells(), before);
}

// `Restart` resets the composition state, so the background pointer is set again after it.
TEST_F(ComposeTest, MousePointerIsHiddenWhileTheScreenIsRefreshed) {
  sys.InstallMouse(2);
  Restart();
  ComposeBackground = background_.data();
  WindowRecord window = MakeWindow(10, 5, 20, 5);
  ComposeList = &window;
  ShowMouse(true);
  sys.ClearMouseCalls();

  RefreshScreen();
  // Both kinds of refresh are wrapped in mouse function 2, then 1, and the pointer ends up shown.
  EXPECT_EQ(sys.MouseCalls(), (std::vector<MouseCall>{{2}, {1}}));
  sys.ClearMouseCalls();
  RefreshTop();
  EXPECT_EQ(sys.MouseCalls(), (std::vector<MouseCall>{{2}, {1}}));
  EXPECT_TRUE(sys.PointerShown());
}

// A screen of fewer than 25 rows: its saved page is the background, and only
// the rows the screen has are shown.
TEST(ComposeShortScreenTest, OnlyTheScreensRowsAreUsed) {
  DisplaySetup setup = DisplaySetup::VgaColour();
  setup.rows = 20;
  MemoryPlatform sys(setup);
  StartOnPlatform(sys);
  for (int row = 1; row <= 20; ++row) {
    for (int column = 1; column <= 80; ++column) sys.PokeCell(column, row, 'b', BackgroundAttr);
  }
  SaveScreenToPage(7);
  ASSERT_NE(PageSlots[7], nullptr);
  ComposeBackground = PageSlots[7]->cells;
  WindowRecord window = MakeWindow(10, 18, 20, 5);
  ComposeList = &window;

  RefreshScreen();
  EXPECT_EQ(sys.CharAt(10, 20), WindowChar(1, 3));
  EXPECT_EQ(sys.CharAt(1, 20), 'b');
  EXPECT_EQ(sys.AttrAt(30, 19), ShadowAttr);
  // The platform is local to this test, so it is detached before it goes out of scope.
  SetPlatform(nullptr);
}

}  // namespace
}  // namespace tamsel
