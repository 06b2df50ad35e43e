/*
 * Tests the progress bar and button drawing of the controls module on a simulated 80x25 screen.
 * Every test starts from a screen of dots in the Back attribute, with the three bar scheme entries
 * set to distinct attributes. That way each cell a control writes, and each cell it must leave
 * alone, can be told apart by character and attribute. The button tests check the shadow beside
 * and below the face, and how a pressed button shifts its face and drops the shadow.
 */
#include "screen/controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/scheme.h"
#include "screen/screen.h"
#include "support/library.h"

namespace tamsel {
namespace {

constexpr uint8_t Back = 0x17;  // grey on blue
// Three distinct attributes for the bar's scheme entries, so an attribute check shows which entry
// coloured a cell.
constexpr uint8_t FilledAttr = 0x1A;
constexpr uint8_t EmptyAttr = 0x2B;
constexpr uint8_t PercentAttr = 0x3C;

std::string Repeat(int n, const std::string& s) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class ControlsTest : public LibraryTest {
 protected:
  void SetUp() override {
    // The base set-up comes first; the dots and the bar entries are then laid over whatever state
    // it leaves.
    LibraryTest::SetUp();
    Dots();
    SetSchemeEntry(scheme::BarFilled, FilledAttr);
    SetSchemeEntry(scheme::BarEmpty, EmptyAttr);
    SetSchemeEntry(scheme::BarPercent, PercentAttr);
  }
  void Dots() { sys.FillScreen('.', Back); }
  // Scans every cell of the 80x25 screen for either of the two shadow character codes, to prove a
  // pressed button left no shadow behind.
  bool ShowsShadowCharacters() const {
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) {
        const uint8_t c = sys.CharAt(col, row);
        if (c == 0xDF || c == 0xDC) return true;
      }
    }
    return false;
  }
};

struct BarCase {
  int32_t value;
  int32_t total;
  int filled;           // of 49 cells
  std::string percent;  // four columns from 63
};

TEST_F(ControlsTest, ProgressBarRoundsHalvesUpAndShowsThePercentage) {
  // The bar spans columns 13 to 61 (49 cells), column 62 stays background and the percentage takes
  // columns 63 to 66. Cells are value*49/total and percent is value*100/total, both rounded half
  // up: 1/2 gives 24.5 cells, drawn as 25, and 1/8 gives 12.5 %, shown as 13 %. A value above the
  // total is drawn as the total and a negative value as 0. A total of 0 or less gives an empty bar
  // at 0 %.
  const std::vector<BarCase> cases = {
      {1, 3, 16, " 33%"},   // 16.33 cells
      {2, 3, 33, " 67%"},   // 32.67 cells, 66.67 %
      {3, 3, 49, "100%"},
      {0, 3, 0, "  0%"},
      {5, 3, 49, "100%"},   // above the total: drawn as the total
      {1, 2, 25, " 50%"},   // 24.5 cells: the half goes up
      {1, 8, 6, " 13%"},    // 6.125 cells, 12.5 %
      {1, 98, 1, "  1%"},   // 0.5 cells
      {1, 200, 0, "  1%"},  // 0.245 cells, 0.5 %
      {1, 201, 0, "  0%"},  // 0.497... %
      {-5, 10, 0, "  0%"},  // a negative value counts as 0
      {7, 0, 0, "  0%"},    // no total: an empty bar
      {3, -4, 0, "  0%"},
      {2147483647, 2147483647, 49, "100%"},
      {1073741823, 2147483647, 24, " 50%"},
  };
  for (const auto& c : cases) {
    // Repaint for each case so that leftovers from the previous bar cannot satisfy this one.
    Dots();
    DrawProgressBar(13, 62, 10, c.value, c.total, true);
    const std::string label = std::to_string(c.value) + "/" + std::to_string(c.total);
    // The text runs from column 12 to 67: a dot before the bar, the 49 bar cells, the background
    // dot at 62, the four percent characters and a final dot.
    EXPECT_EQ(sys.TextAt(12, 10, 56),
              "." + Repeat(c.filled, "█") + Repeat(49 - c.filled, "▒") + "." + c.percent + ".")
        << label;
    // Filled cells come first from column 13; the rest take the empty attribute.
    for (int col = 13; col <= 61; ++col) {
      ASSERT_EQ(sys.AttrAt(col, 10), col < 13 + c.filled ? FilledAttr : EmptyAttr) << label << " " << col;
    }
    EXPECT_EQ(sys.AttrAt(62, 10), Back) << label;
    EXPECT_EQ(sys.AttrAt(63, 10), PercentAttr) << label;
    EXPECT_EQ(sys.AttrAt(66, 10), PercentAttr) << label;
  }
}

TEST_F(ControlsTest, ProgressBarWithoutPercentageLeavesTheRestAlone) {
  // Without the percentage, the bar covers columns 5 to 9, since the second argument is the first
  // column after it. Half of 5 cells is 2.5, drawn as 3 filled, and columns from 10 on keep their
  // dots.
  DrawProgressBar(5, 10, 3, 1, 2, false);
  EXPECT_EQ(sys.TextAt(4, 3, 12), ".███▒▒......");
  DrawProgressBar(10, 10, 4, 1, 2, true);  // no room: nothing at all
  // A start column past the end draws nothing either, so row 4 must stay all dots.
  DrawProgressBar(20, 10, 4, 1, 2, true);
  EXPECT_EQ(sys.RowText(4), std::string(80, '.'));
}

TEST_F(ControlsTest, ProgressBarFollowsTheWindow) {
  // Positions are window-relative: column 1, row 2 of a window at (11, 6) land on screen column
  // 11, row 7. The 4-cell bar therefore fills 11 to 14 and the percent sits in 16 to 19.
  SetWindow(11, 6, 70, 15);
  DrawProgressBar(1, 5, 2, 2, 4, true);
  EXPECT_EQ(sys.TextAt(10, 7, 11), ".██▒▒. 50%.");
}

TEST_F(ControlsTest, ButtonHasAShadowOnTheBackgroundBelow) {
  // The ~O~ in the caption marks the character drawn in the first attribute, while the rest of the
  // face, columns 10 to 19, takes the second. The shadow is a lower half block in column 20 and
  // upper half blocks on row 6 from column 11 to 20.
  DrawButton(10, 19, 5, 0x4E, 0x4F, "  ~O~K");
  EXPECT_EQ(sys.TextAt(9, 5, 13), ".  OK      ▄.");
  EXPECT_EQ(sys.TextAt(9, 6, 13), "..▀▀▀▀▀▀▀▀▀▀.");
  EXPECT_EQ(sys.AttrAt(12, 5), 0x4E);
  EXPECT_EQ(sys.AttrAt(13, 5), 0x4F);
  EXPECT_EQ(sys.AttrAt(19, 5), 0x4F);
  const uint8_t shade = 0x10;  // black on the blue background
  EXPECT_EQ(sys.AttrAt(20, 5), shade);
  EXPECT_EQ(sys.AttrAt(11, 6), shade);
  EXPECT_EQ(sys.AttrAt(20, 6), shade);
  EXPECT_EQ(sys.AttrAt(10, 6), Back);
}

TEST_F(ControlsTest, ButtonShadowOnMonochromeIsDarkGrey) {
  sys.Display() = DisplaySetup::Mda();
  Restart();
  for (int col = 1; col <= 30; ++col) sys.PokeCell(col, 6, ' ', 0x70);
  // On monochrome, both shadow cells come out as 0x78: the one on row 6 over the 0x70 background
  // and the one at column 20 beside the face.
  DrawButton(10, 19, 5, 0x0F, 0x07, " Ok");
  EXPECT_EQ(sys.AttrAt(11, 6), 0x78);
  EXPECT_EQ(sys.AttrAt(20, 5), 0x78);
}

TEST_F(ControlsTest, PressedButtonLeavesNoShadow) {
  // Drawing pressed over a normal button must clear the old shadow cells as well as redraw the
  // face.
  DrawButton(10, 19, 5, 0x4E, 0x4F, "  ~O~K");
  DrawButtonPressed(10, 19, 5, 0x4E, 0x4F, "  ~O~K");
  EXPECT_FALSE(ShowsShadowCharacters());
  // The face moved one column right; the caption is centred in it by its
  // visible length (4 of 10 columns: 3 columns in).
  EXPECT_EQ(sys.TextAt(9, 5, 13), ".      OK   .");
  EXPECT_EQ(sys.AttrAt(16, 5), 0x4E);
  EXPECT_EQ(sys.AttrAt(17, 5), 0x4F);
  EXPECT_EQ(sys.AttrAt(20, 5), 0x4F);
  // The face's old first column and the old shadow show the background.
  EXPECT_EQ(sys.TextAt(9, 6, 13), ".." + std::string(10, ' ') + ".");
  EXPECT_EQ(sys.AttrAt(10, 5), 0x10);
  EXPECT_EQ(sys.AttrAt(11, 6), 0x10);
}

TEST_F(ControlsTest, PressedButtonWithAWideCaptionStartsAtTheFace) {
  // A caption of 6 visible columns does not fit the 4-column face, so it is not centred but starts
  // at the face's first column, 11 after the shift.
  DrawButtonPressed(10, 13, 5, 0x4E, 0x4F, "~C~ancel");
  EXPECT_EQ(sys.TextAt(9, 5, 9), ". Cancel.");
  EXPECT_EQ(sys.AttrAt(11, 5), 0x4E);
}

}  // namespace
}  // namespace tamsel
