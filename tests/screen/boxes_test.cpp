/*
 * Tests how boxes, frames, 3D frames, shadows, fills and attribute recolouring are drawn onto an
 * 80 by 25 screen. Each test starts from a screen of dots in the `Back` attribute, so any cell a
 * call touches shows up against the dots. Coordinates given to the drawing calls count from the
 * current window unless absolute mode is on. The checks are cut at the window's right edge, or at
 * the screen's when a rectangle reaches past it. The shadow tests trace which strips fit on the
 * screen, and the last tests check the mouse pointer calls and the CGA retrace waits that a
 * recolouring causes.
 */
#include "screen/boxes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyboard/mouse.h"
#include "screen/screen.h"
#include "support/library.h"

namespace tamsel {
namespace {

// Attribute of the dotted background; `ExpectOnlyInside` treats any other attribute outside a
// rectangle as a stray write.
constexpr uint8_t Back = 0x07;
constexpr uint8_t BoxAttr = 0x1E;

// Box-drawing characters are multi-byte strings in these expectations, so rows are built by
// concatenation rather than with `std::string(n, c)`.
std::string Repeat(int n, const std::string& s) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// `SetUp` paints the dots after the library restarts, so every test begins on a known screen.
class BoxesTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    Dots();
  }
  void Dots() { sys.FillScreen('.', Back); }
  // The attributes of a rectangle, row after row.
  std::vector<uint8_t> Attrs(int x1, int y1, int x2, int y2) const {
    std::vector<uint8_t> attrs;
    for (int row = y1; row <= y2; ++row) {
      for (int col = x1; col <= x2; ++col) attrs.push_back(sys.AttrAt(col, row));
    }
    return attrs;
  }
  // Nothing outside the rectangle changed.
  void ExpectOnlyInside(int x1, int y1, int x2, int y2, const std::string& what) {
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) {
        if (col >= x1 && col <= x2 && row >= y1 && row <= y2) continue;
        ASSERT_EQ(sys.CharAt(col, row), '.') << what << " at " << col << "," << row;
        ASSERT_EQ(sys.AttrAt(col, row), Back) << what << " at " << col << "," << row;
      }
    }
  }
};

struct StyleCase {
  BoxStyle style;
  // Each string is the 10 cells of one row, so six strings cover the box from top to bottom.
  std::vector<std::string> rows;  // rows 3 to 8, columns 5 to 14
};

// Styles 1 and 4 give the same single line, and 0 and 3 give a blank filled box. Style 5 draws a
// top row of half blocks and a rule on its third row. Style 6 has no top edge. Styles 219 and '#'
// use their own value as the frame character.
TEST_F(BoxesTest, EachStyleFamilyDrawsItsBox) {
  const std::string blank(10, ' ');
  const std::string inner(8, ' ');
  const std::vector<std::string> single = {"┌" + Repeat(8, "─") + "┐", "│" + inner + "│", "│" + inner + "│",
                                           "│" + inner + "│", "│" + inner + "│", "└" + Repeat(8, "─") + "┘"};
  const std::vector<StyleCase> cases = {
      {0, {blank, blank, blank, blank, blank, blank}},
      {1, single},
      {4, single},
      {2,
       {"╔" + Repeat(8, "═") + "╗", "║" + inner + "║", "║" + inner + "║", "║" + inner + "║",
        "║" + inner + "║", "╚" + Repeat(8, "═") + "╝"}},
      {3, {blank, blank, blank, blank, blank, blank}},
      {5, {Repeat(10, "▀"), blank, Repeat(10, "─"), blank, blank, blank}},
      {6,
       {blank, "│" + inner + "│", "│" + inner + "│", "│" + inner + "│", "│" + inner + "│",
        "└" + Repeat(8, "─") + "┘"}},
      {9, {blank, blank, blank, Repeat(5, "(─"), blank, blank}},
      {219,
       {Repeat(10, "█"), "█" + inner + "█", "█" + inner + "█", "█" + inner + "█", "█" + inner + "█",
        Repeat(10, "█")}},
      {'#', {"##########", "#" + inner + "#", "#" + inner + "#", "#" + inner + "#", "#" + inner + "#",
             "##########"}},
  };
  for (const auto& c : cases) {
    Dots();
    DrawBox(5, 3, 14, 8, BoxAttr, c.style);
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(sys.TextAt(5, 3 + i, 10), c.rows[static_cast<size_t>(i)])
          << "style " << int{c.style} << ", row " << 3 + i;
    }
    ExpectOnlyInside(5, 3, 14, 8, "style " + std::to_string(c.style));
    // Style 9 gives its pattern row alternating attributes, checked in
    // `PatternRowAlternatesAttributes`, so the uniform check is skipped for it.
    if (c.style != 9) {
      EXPECT_EQ(Attrs(5, 3, 14, 8), std::vector<uint8_t>(60, BoxAttr)) << "style " << int{c.style};
    }
  }
}

// The pattern row is row 6, the fourth of rows 3 to 8. Odd columns take 0x0F and even ones 0x10,
// while the other rows keep the box attribute.
TEST_F(BoxesTest, PatternRowAlternatesAttributes) {
  DrawBox(5, 3, 14, 8, BoxAttr, box::Pattern);
  for (int col = 5; col <= 14; ++col) {
    EXPECT_EQ(sys.AttrAt(col, 6), col % 2 == 1 ? 0x0F : 0x10) << col;
  }
  EXPECT_EQ(sys.AttrAt(5, 5), BoxAttr);
}

// `DrawFrame` writes only the edge cells, so the interior keeps its dots and the background
// attribute.
TEST_F(BoxesTest, FramesLeaveTheInteriorAlone) {
  for (BoxStyle style : {BoxStyle{0}, BoxStyle{1}, BoxStyle{2}, BoxStyle{6}, BoxStyle{219}}) {
    Dots();
    DrawFrame(5, 3, 14, 8, BoxAttr, style);
    EXPECT_EQ(sys.TextAt(6, 4, 8), "........") << int{style};
    EXPECT_EQ(sys.TextAt(6, 7, 8), "........") << int{style};
    EXPECT_EQ(sys.AttrAt(6, 4), Back) << int{style};
  }
  Dots();
  // Limiting `ExpectOnlyInside` to row 3 proves that rows 4 to 8 of the frame were not written at
  // all.
  DrawFrame(5, 3, 14, 8, BoxAttr, box::TopRow);  // only the top row
  EXPECT_EQ(sys.TextAt(5, 3, 10), std::string(10, ' '));
  ExpectOnlyInside(5, 3, 14, 3, "style 3 frame");
}

// Frame and fill characters that are line-break codes are stored as glyphs in their cells. Row 1
// staying dots shows that nothing moved or scrolled.
TEST_F(BoxesTest, FrameInLineBreakCodesStaysInPlace) {
  DrawFrame(5, 3, 8, 5, BoxAttr, 10);
  EXPECT_EQ(sys.TextAt(5, 3, 4), "◙◙◙◙");
  EXPECT_EQ(sys.TextAt(5, 4, 4), "◙..◙");
  EXPECT_EQ(sys.TextAt(5, 5, 4), "◙◙◙◙");
  FillArea(20, 3, 22, 3, BoxAttr, '\r');
  EXPECT_EQ(sys.TextAt(20, 3, 3), "♪♪♪");
  EXPECT_EQ(sys.RowText(1), std::string(80, '.'));
}

// A box the full 80 columns wide on rows 2 to 24 covers 80 × 23 = 1840 cells and leaves rows 1 and
// 25 alone.
TEST_F(BoxesTest, FullScreenSingleBox) {
  DrawBox(1, 2, 80, 24, BoxAttr, box::Single);
  EXPECT_EQ(sys.RowText(2), "┌" + Repeat(78, "─") + "┐");
  for (int row = 3; row <= 23; ++row) EXPECT_EQ(sys.RowText(row), "│" + std::string(78, ' ') + "│") << row;
  EXPECT_EQ(sys.RowText(24), "└" + Repeat(78, "─") + "┘");
  EXPECT_EQ(Attrs(1, 2, 80, 24), std::vector<uint8_t>(80 * 23, BoxAttr));
  EXPECT_EQ(sys.RowText(1), std::string(80, '.'));
  EXPECT_EQ(sys.RowText(25), std::string(80, '.'));
}

// With window (11, 6)-(30, 15), box column 15 is screen column 25 and box row 2 is screen row 7.
// The box would reach screen column 35, but only columns 25 to 30 are written: a corner and five
// dashes, with column 31 still a dot.
TEST_F(BoxesTest, BoxesCountFromTheWindowAndAreCutAtItsRightEdge) {
  SetWindow(11, 6, 30, 15);
  DrawBox(15, 2, 25, 4, BoxAttr, box::Single);  // reaches past the window's 20 columns
  EXPECT_EQ(sys.TextAt(25, 7, 7), "┌" + Repeat(5, "─") + ".");
  EXPECT_EQ(sys.TextAt(25, 8, 7), "│     .");
  EXPECT_EQ(sys.TextAt(25, 9, 7), "└" + Repeat(5, "─") + ".");
}

// Styles 7 and 8 swap the fill and edge attributes (0x1F and 0x10). Columns 10 and 30 are blank
// margins and the frame's corners sit at columns 11 and 29.
TEST_F(BoxesTest, RaisedAndSunkenBoxes) {
  struct Case {
    BoxStyle style;
    uint8_t fill, edge;
  };
  for (const auto& c : {Case{7, 0x1F, 0x10}, Case{8, 0x10, 0x1F}}) {
    Dots();
    DrawBox(10, 5, 30, 12, BoxAttr, c.style);
    EXPECT_EQ(sys.TextAt(10, 5, 21), " ┌" + Repeat(17, "─") + "┐ ") << int{c.style};
    EXPECT_EQ(sys.TextAt(10, 12, 21), " └" + Repeat(17, "─") + "┘ ") << int{c.style};
    EXPECT_EQ(sys.AttrAt(11, 5), c.fill) << int{c.style};
    EXPECT_EQ(sys.AttrAt(29, 5), c.edge) << int{c.style};
    EXPECT_EQ(sys.AttrAt(29, 8), c.edge) << int{c.style};
    // Only the first inner row between the edges takes the box attribute.
    EXPECT_EQ(Attrs(12, 6, 28, 6), std::vector<uint8_t>(17, BoxAttr)) << int{c.style};
    EXPECT_EQ(sys.AttrAt(11, 6), c.fill) << int{c.style};
    EXPECT_EQ(Attrs(12, 7, 28, 11), std::vector<uint8_t>(17 * 5, c.fill)) << int{c.style};
    ExpectOnlyInside(10, 5, 30, 12, "style " + std::to_string(c.style));
  }
}

// Fill 0x7F and edge 0x70. Column 29 takes the edge on all eight rows, including the top-right
// corner. Column 11 keeps the fill down to the bottom-left corner, so the bottom edge runs from
// column 12 to 29.
TEST_F(BoxesTest, Frame3DLightAndDarkEdges) {
  DrawFrame3D(10, 5, 30, 12, 0x7F, 0x70, box::Single);
  EXPECT_EQ(sys.TextAt(10, 5, 21), " ┌" + Repeat(17, "─") + "┐ ");
  for (int row = 6; row <= 11; ++row) EXPECT_EQ(sys.TextAt(10, row, 21), " │" + std::string(17, ' ') + "│ ");
  EXPECT_EQ(sys.TextAt(10, 12, 21), " └" + Repeat(17, "─") + "┘ ");
  // Outer columns: filled spaces.
  EXPECT_EQ(Attrs(10, 5, 10, 12), std::vector<uint8_t>(8, 0x7F));
  EXPECT_EQ(Attrs(30, 5, 30, 12), std::vector<uint8_t>(8, 0x7F));
  // Top and left keep the fill; right and bottom take the edge attribute.
  EXPECT_EQ(Attrs(11, 5, 28, 5), std::vector<uint8_t>(18, 0x7F));
  EXPECT_EQ(Attrs(11, 5, 11, 12), std::vector<uint8_t>(8, 0x7F));
  EXPECT_EQ(Attrs(29, 5, 29, 12), std::vector<uint8_t>(8, 0x70));
  EXPECT_EQ(Attrs(12, 12, 29, 12), std::vector<uint8_t>(18, 0x70));
  EXPECT_EQ(Attrs(12, 6, 28, 11), std::vector<uint8_t>(17 * 6, 0x7F));
  ExpectOnlyInside(10, 5, 30, 12, "3D frame");

  // A frame only three rows high still has one interior row, drawn here in the double style.
  Dots();
  DrawFrame3D(10, 5, 30, 7, 0x7F, 0x70, box::Double);
  EXPECT_EQ(sys.TextAt(10, 5, 21), " ╔" + Repeat(17, "═") + "╗ ");
  EXPECT_EQ(sys.TextAt(10, 6, 21), " ║" + std::string(17, ' ') + "║ ");
  EXPECT_EQ(sys.TextAt(10, 7, 21), " ╚" + Repeat(17, "═") + "╝ ");
}

// When the box is at most four columns wider than its start or only one row taller, `DrawFrame3D`
// draws no lines and only fills spaces with the fill attribute. For example, (10, 5)-(14, 8) fills
// 5 × 4 = 20 cells.
TEST_F(BoxesTest, SmallFrame3DIsOnlyFilled) {
  struct Case {
    uint8_t x2, y2;
  };
  for (const auto& c : {Case{14, 8}, Case{20, 6}}) {  // x2 - x1 = 4; y2 - y1 = 1
    Dots();
    DrawFrame3D(10, 5, c.x2, c.y2, 0x7F, 0x70, box::Single);
    for (int row = 5; row <= c.y2; ++row) {
      EXPECT_EQ(sys.TextAt(10, row, c.x2 - 9), std::string(static_cast<size_t>(c.x2 - 9), ' '));
    }
    EXPECT_EQ(Attrs(10, 5, c.x2, c.y2),
              std::vector<uint8_t>(static_cast<size_t>((c.x2 - 9) * (c.y2 - 4)), 0x7F));
    ExpectOnlyInside(10, 5, c.x2, c.y2, "small 3D frame");
  }
}

// For box (10, 5)-(20, 9), the right strip is columns 21 and 22 on rows 6 to 10, and the bottom
// strip is row 10 from column 12 to 20. Only attributes change.
TEST_F(BoxesTest, ShadowDarkensRightAndBelowKeepingCharacters) {
  DrawShadow(10, 5, 20, 9);
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const bool right = (col == 21 || col == 22) && row >= 6 && row <= 10;
      const bool below = row == 10 && col >= 12 && col <= 20;
      EXPECT_EQ(sys.AttrAt(col, row), right || below ? ShadowAttr : Back) << col << "," << row;
      EXPECT_EQ(sys.CharAt(col, row), '.');
    }
  }
}

// The screen is filled in 0x1F first, so shadowed cells and untouched cells can be told apart.
TEST_F(BoxesTest, ShadowStripsThatDoNotFitAreDropped) {
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) sys.PokeCell(col, row, '.', 0x1F);
  }
  DrawShadow(70, 3, 80, 8);  // right edge on column 80: no right strip
  EXPECT_EQ(Attrs(72, 9, 80, 9), std::vector<uint8_t>(9, ShadowAttr));
  EXPECT_EQ(sys.AttrAt(71, 9), 0x1F);
  EXPECT_EQ(Attrs(79, 4, 80, 8), std::vector<uint8_t>(10, 0x1F));

  // The right strip would end on row 26, so it is dropped too, not only the bottom strip.
  DrawShadow(10, 20, 20, 25);  // bottom row 25: neither strip fits below the screen
  EXPECT_EQ(Attrs(21, 21, 22, 25), std::vector<uint8_t>(10, 0x1F));
  EXPECT_EQ(sys.AttrAt(12, 25), 0x1F);

  // Here the right strip reaches row 25: columns 21 and 22 on rows 11 to 25 make 30 cells.
  DrawShadow(10, 10, 20, 24);  // the row below is the last one
  EXPECT_EQ(Attrs(12, 25, 20, 25), std::vector<uint8_t>(9, ShadowAttr));
  EXPECT_EQ(Attrs(21, 11, 22, 25), std::vector<uint8_t>(30, ShadowAttr));
}

// `GrowForShadow` adds 2 to `x2` and 1 to `y2`, capped at 80 and 25, and leaves `x1` and `y1`
// alone. For example, 79 becomes 80 rather than 81, and 24 becomes 25.
TEST_F(BoxesTest, GrowForShadowStaysOnTheScreen) {
  struct Case {
    int16_t x1, y1, x2, y2, grownX2, grownY2;
  };
  const std::vector<Case> cases = {
      {1, 1, 79, 25, 80, 25}, {5, 5, 20, 10, 22, 11}, {1, 1, 80, 24, 80, 25}, {3, 4, 77, 23, 79, 24}};
  for (const auto& c : cases) {
    int16_t x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    GrowForShadow(x1, y1, x2, y2);
    EXPECT_EQ(x1, c.x1);
    EXPECT_EQ(y1, c.y1);
    EXPECT_EQ(x2, c.grownX2) << c.x2;
    EXPECT_EQ(y2, c.grownY2) << c.y2;
  }
}

struct AreaCase {
  std::string name;
  uint8_t x1, y1, x2, y2;
  bool drawn;
};

// `SetAreaAttr` counts from window (11, 6). Columns 15 to 70 become screen columns 25 to 80 and
// pass. Columns 60 to 71 would end on column 81, so nothing is drawn. Rows 8 to 11 would end on
// screen row 16, below the window's bottom row 15.
TEST_F(BoxesTest, SetAreaAttrIsDrawnWholeOrNotAtAll) {
  // Window (11, 6)-(30, 15): the rectangle may reach right of the window up
  // to the screen's width, but not below the window's bottom row.
  const std::vector<AreaCase> cases = {
      {"inside", 2, 2, 5, 4, true},
      {"right of the window", 15, 1, 70, 2, true},
      {"up to column 80", 60, 3, 70, 3, true},
      {"past column 80", 60, 3, 71, 3, false},
      {"below the window", 1, 8, 4, 11, false},
      {"x2 before x1", 5, 1, 4, 1, false},
      {"y2 before y1", 1, 5, 1, 4, false},
  };
  for (const auto& c : cases) {
    Dots();
    SetWindow(11, 6, 30, 15);
    SetAreaAttr(c.x1, c.y1, c.x2, c.y2, 0x4E);
    int changed = 0;
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) {
        if (sys.AttrAt(col, row) == 0x4E) ++changed;
        ASSERT_EQ(sys.CharAt(col, row), '.') << c.name;
      }
    }
    // A drawn rectangle changes exactly its own cells, and a rejected one changes none.
    const int expected = c.drawn ? (c.x2 - c.x1 + 1) * (c.y2 - c.y1 + 1) : 0;
    EXPECT_EQ(changed, expected) << c.name;
    if (c.drawn) {
      // Window origin (11, 6) shifts relative (x, y) to screen (10 + x, 5 + y).
      EXPECT_EQ(sys.AttrAt(10 + c.x1, 5 + c.y1), 0x4E) << c.name;
    }
  }
}

// In absolute mode the coordinates are screen coordinates. A rectangle reaching row 26 is rejected
// whole, so no cell changes.
TEST_F(BoxesTest, SetAreaAttrInAbsoluteModeCoversTheWholeScreen) {
  SetAbsolute(true);
  SetAreaAttr(1, 1, 80, 25, 0x4E);
  EXPECT_EQ(Attrs(1, 1, 80, 25), std::vector<uint8_t>(2000, 0x4E));
  Dots();
  SetAreaAttr(1, 1, 80, 26, 0x4E);
  EXPECT_EQ(Attrs(1, 1, 80, 25), std::vector<uint8_t>(2000, Back));
}

// `FillArea` writes both the character and the attribute. Reversed bounds in either direction draw
// nothing.
TEST_F(BoxesTest, FillsWriteRowsCutAtTheWindow) {
  FillArea(3, 2, 6, 4, 0x2A, '*');
  for (int row = 2; row <= 4; ++row) EXPECT_EQ(sys.TextAt(2, row, 6), ".****.") << row;
  EXPECT_EQ(Attrs(3, 2, 6, 4), std::vector<uint8_t>(12, 0x2A));
  ExpectOnlyInside(3, 2, 6, 4, "fill");

  Dots();
  FillArea(3, 4, 6, 2, 0x2A, '*');  // y2 before y1
  FillArea(6, 2, 3, 4, 0x2A, '*');  // x2 before x1
  ExpectOnlyInside(0, 0, 0, 0, "empty fills");

  // Relative columns 18 to 25 on rows 1 to 2 become screen columns 28 to 35 on rows 6 to 7, cut at
  // the window's column 30.
  SetWindow(11, 6, 30, 15);
  ClearArea(18, 1, 25, 2, 0x2A);
  EXPECT_EQ(sys.TextAt(27, 6, 5), ".   .");
  EXPECT_EQ(sys.AttrAt(30, 7), 0x2A);
  EXPECT_EQ(sys.AttrAt(31, 7), Back);
  ExpectOnlyInside(28, 6, 30, 7, "clipped clear");
}

// `KeepAttribute` makes `FillArea` change only the characters.
TEST_F(BoxesTest, FillInKeepAttributeChangesCharactersOnly) {
  FillArea(3, 2, 6, 2, KeepAttribute, '#');
  EXPECT_EQ(sys.TextAt(3, 2, 4), "####");
  EXPECT_EQ(Attrs(3, 2, 6, 2), std::vector<uint8_t>(4, Back));
}

// `Restart` lets the library pick up the newly installed mouse. Clearing the call log leaves only
// the calls made by `SetAreaAttr`: function 2, then 1, with the pointer shown afterwards.
TEST_F(BoxesTest, SetAreaAttrHidesAShownPointer) {
  sys.InstallMouse(2);
  Restart();
  ShowMouse(true);
  sys.ClearMouseCalls();
  SetAreaAttr(1, 1, 5, 5, 0x4E);
  std::vector<int> calls;
  for (const auto& call : sys.MouseCalls()) calls.push_back(call.function);
  EXPECT_EQ(calls, (std::vector<int>{2, 1}));
  EXPECT_TRUE(sys.PointerShown());
}

// On a CGA display one recolouring waits for the retrace once. A rectangle rejected for reaching
// column 81 does not wait at all.
TEST_F(BoxesTest, CgaWaitsOncePerRecolouring) {
  sys.Display() = DisplaySetup::Cga();
  Restart();
  const int before = sys.RetraceWaits();
  SetAreaAttr(1, 1, 80, 25, 0x4E);
  EXPECT_EQ(sys.RetraceWaits(), before + 1);
  SetAreaAttr(1, 1, 81, 25, 0x4E);
  EXPECT_EQ(sys.RetraceWaits(), before + 1);
}

}  // namespace
}  // namespace tamsel
