/*
 * Tests the text-screen writer on an in-memory platform, starting each test from a freshly started
 * library on an 80 by 25 colour screen. Each test writes through calls such as WriteAt,
 * WriteCharsAt and WriteMarked, then reads the cells back through the platform's RowText, TextAt,
 * CharAt and AttrAt. The fixture can cover the screen with dots, so any cell a write touches
 * stands out. It can also label the rows of a 20 by 5 window, so a scroll can be traced row by
 * row. Tests that need another display or a mouse change the platform and restart; the mouse tests
 * count show and hide calls to check when the pointer is hidden around a write.
 */
#include "screen/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "keyboard/mouse.h"
#include "support/library.h"
#include "system/detection.h"

namespace tamsel {
namespace {

// Attribute of the dot fill; tests compare against it to prove that a write left a cell's
// attribute alone.
constexpr uint8_t Back = 0x07;

// Negative counts are clamped to zero, so the expected-row arithmetic in the tests yields an empty
// string instead of throwing.
std::string Repeat(int n, char c) { return std::string(static_cast<size_t>(std::max(n, 0)), c); }

class ScreenTest : public LibraryTest {
 protected:
  // Covers the screen with dots, so that every cell a write touches shows.
  void Dots() { sys.FillScreen('.', Back); }
  // Labels rows 6 to 10 of columns 11 to 30 with their row letter.
  void LabelWindowRows() {
    for (int row = 6; row <= 10; ++row) {
      for (int col = 11; col <= 30; ++col) {
        // Row 6 gets 'a' in attribute 0x16 and row 10 gets 'e' in 0x1A, so after a scroll each
        // cell's letter and attribute show which row it came from.
        sys.PokeCell(col, row, static_cast<uint8_t>('a' + row - 6), static_cast<uint8_t>(0x10 + row));
      }
    }
  }
  // Attributes of count cells on one row, reading rightwards from col.
  std::vector<uint8_t> Attrs(int col, int row, int count) const {
    std::vector<uint8_t> attrs;
    for (int i = 0; i < count; ++i) attrs.push_back(sys.AttrAt(col + i, row));
    return attrs;
  }
};

// After a start, only slot 0 holds a page, and it covers the whole screen with the window at its
// full size.
TEST_F(ScreenTest, StartsOnTheWholeScreenInWindowMode) {
  EXPECT_TRUE(IsScreenPage());
  EXPECT_EQ(Target.cells, sys.VideoMemory());
  EXPECT_EQ(Target.kind, TargetKind::Page);
  EXPECT_TRUE(Target.onScreen);
  EXPECT_TRUE(Target.windowMode);
  EXPECT_EQ(Target.width, 80);
  EXPECT_EQ(Target.height, 25);
  EXPECT_EQ(Target.windowRight, 80);
  EXPECT_EQ(Target.windowBottom, 25);
  EXPECT_FALSE(SnowCheck);
  EXPECT_EQ(ScreenError, 0);
  ASSERT_NE(PageSlots[0], nullptr);
  EXPECT_EQ(Target.page, PageSlots[0].get());
  for (int n = 1; n < PageSlotCount; ++n) EXPECT_EQ(PageSlots[n], nullptr) << n;
}

// On 50 rows the middle row is 25, which is the row count divided by 2, and row 50 can be written.
TEST_F(ScreenTest, TallScreenUsesItsRowCount) {
  DisplaySetup display;
  display.rows = 50;
  MemoryPlatform tall(display);
  StartOnPlatform(tall);
  EXPECT_EQ(Target.height, 50);
  EXPECT_EQ(Target.windowBottom, 50);
  WriteOnMiddleRow(3, 0x1F, "mid");
  EXPECT_EQ(tall.TextAt(3, 25, 3), "mid");
  WriteAt(1, 50, 0x1F, "last");
  EXPECT_EQ(tall.TextAt(1, 50, 4), "last");
  // Restarts on the fixture's platform, so the local tall platform is no longer the target once it
  // goes out of scope and TearDown runs.
  StartOnPlatform(sys);
}

// Slot 9 is above the slot range and slot 3 is empty, so both calls leave page 0 selected with the
// window just set.
TEST_F(ScreenTest, SelectPageIgnoresEmptySlotsAndNumbersAbove8) {
  SetWindow(11, 6, 30, 10);
  SelectPage(9);
  SelectPage(3);
  EXPECT_TRUE(IsScreenPage());
  EXPECT_EQ(Target.windowLeft, 11);
  SelectScreen();
  EXPECT_EQ(Target.windowLeft, 11);  // the window is kept in page 0's record
  EXPECT_EQ(PageSlots[0]->windowBottom, 10);
}

struct CentreCase {
  std::string text;
  int start;
  int shown;  // characters that fit on the row
};

// Column 0 starts the text at (80 - length) div 2 + 1. For "Hello" that is 75 div 2 + 1 = 38, for
// "Four" 39, and for "X" 40. Text of 80 or more characters starts at column 1.
TEST_F(ScreenTest, ColumnZeroCentresOnTheRow) {
  const std::vector<CentreCase> cases = {
      {"Hello", 38, 5},
      {"Hello!", 38, 6},
      {"Four", 39, 4},
      {"X", 40, 1},
      {Repeat(80, 'w'), 1, 80},
      {Repeat(90, 'l'), 1, 80},  // longer than the row: starts at 1, clipped at 80
  };
  for (const auto& c : cases) {
    Dots();
    WriteAt(0, 5, 0x1E, c.text);
    // Dots before the start column, then the part that fits, then dots to column 80.
    const std::string expected =
        Repeat(c.start - 1, '.') + c.text.substr(0, static_cast<size_t>(c.shown)) +
        Repeat(80 - (c.start - 1) - c.shown, '.');
    EXPECT_EQ(sys.RowText(5), expected) << c.text;
    // Text cut at the right edge does not carry over onto the next row.
    EXPECT_EQ(sys.RowText(6), Repeat(80, '.')) << "no wrapping: " << c.text;
    EXPECT_EQ(sys.AttrAt(c.start, 5), 0x1E);
  }
}

TEST_F(ScreenTest, ColumnAndRowZeroCentreInBothDirections) {
  Dots();
  // Row 0 picks the middle row, 25 div 2 = 12, and "Hello" starts at column 38, so columns 37 and
  // 43 keep their dots.
  WriteAt(0, 0, 0x1E, "Hello");
  EXPECT_EQ(sys.TextAt(37, 12, 7), ".Hello.");
}

TEST_F(ScreenTest, TextIsCutAtTheRightColumn) {
  Dots();
  // Only columns 78 to 80 remain, so "ABC" is shown and "DE" is dropped without wrapping.
  WriteAt(78, 3, 0x1E, "ABCDE");
  EXPECT_EQ(sys.TextAt(76, 3, 5), "..ABC");
  EXPECT_EQ(sys.RowText(4), Repeat(80, '.'));
}

TEST_F(ScreenTest, KeepAttributeWritesCharactersOnly) {
  for (int col = 1; col <= 6; ++col) sys.PokeCell(col, 2, '.', static_cast<uint8_t>(0x40 + col));
  // KeepAttribute writes only the characters; each cell keeps its own attribute 0x41 to 0x46.
  WriteAt(2, 2, KeepAttribute, "abcd");
  EXPECT_EQ(sys.TextAt(1, 2, 6), ".abcd.");
  EXPECT_EQ(Attrs(1, 2, 6), (std::vector<uint8_t>{0x41, 0x42, 0x43, 0x44, 0x45, 0x46}));
  WriteCharsAt(3, 2, "XY");
  EXPECT_EQ(sys.TextAt(1, 2, 6), ".aXYd.");
  EXPECT_EQ(sys.AttrAt(3, 2), 0x43);
}

struct BreakCase {
  std::string name;
  std::string text;
  std::vector<std::string> rows;  // rows 3 to 5
};

// A break blanks the rest of the row with spaces in the write's attribute and goes on at column 1
// of the next row. CR LF, LF CR and a lone CR count as one break, while CR CR, LF LF and CR LF CR
// count as two. A break at the end blanks the rest of the row and writes nothing below.
TEST_F(ScreenTest, LineBreaksBlankTheRestOfTheRowAndGoOnBelow) {
  // Row 3 keeps dots in columns 1 to 4 and has "ab" in 5 and 6, so the blanked rest covers columns
  // 7 to 80, which is 74 cells.
  const std::string spaces = Repeat(74, ' ');
  const std::string dots = Repeat(80, '.');
  const std::vector<BreakCase> cases = {
      {"CR LF", "ab\r\ncd", {"....ab" + spaces, "cd" + Repeat(78, '.'), dots}},
      {"LF CR", "ab\n\rcd", {"....ab" + spaces, "cd" + Repeat(78, '.'), dots}},
      {"CR alone", "ab\rcd", {"....ab" + spaces, "cd" + Repeat(78, '.'), dots}},
      {"CR CR", "ab\r\rcd", {"....ab" + spaces, Repeat(80, ' '), "cd" + Repeat(78, '.')}},
      {"LF LF", "ab\n\ncd", {"....ab" + spaces, Repeat(80, ' '), "cd" + Repeat(78, '.')}},
      {"CR LF CR", "ab\r\n\rcd", {"....ab" + spaces, Repeat(80, ' '), "cd" + Repeat(78, '.')}},
      {"break at the end", "ab\r\n", {"....ab" + spaces, dots, dots}},
      {"only a break", "\n", {"...." + Repeat(76, ' '), dots, dots}},
  };
  for (const auto& c : cases) {
    Dots();
    WriteAt(5, 3, 0x1E, c.text);
    for (size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(sys.RowText(3 + static_cast<int>(i)), c.rows[i]) << c.name << ", row " << 3 + i;
    }
    // Column 80 is in the blanked rest of row 3 in every case.
    EXPECT_EQ(sys.AttrAt(80, 3), 0x1E) << c.name << ": the blanked cells take the attribute";
  }
}

TEST_F(ScreenTest, BlankedRestKeepsAttributesInCharactersOnlyMode) {
  Dots();
  // In characters-only mode the blanked cells 78 to 80 become spaces but keep the fill attribute.
  WriteCharsAt(77, 3, "a\r\nb");
  EXPECT_EQ(sys.TextAt(76, 3, 5), ".a   ");
  EXPECT_EQ(Attrs(77, 3, 4), std::vector<uint8_t>(4, Back));
  EXPECT_EQ(sys.CharAt(1, 4), 'b');
}

// Window row 5 is screen row 10, the window's bottom row. The break there scrolls only columns 11
// to 30 of rows 6 to 10 up by one, leaving rows 5 and 11 and the columns outside untouched.
TEST_F(ScreenTest, BreakOnTheBottomRowScrollsOnlyTheWindow) {
  Dots();
  LabelWindowRows();
  SetWindow(11, 6, 30, 10);
  WriteAt(3, 5, 0x4F, "xy\nzw");
  // Rows b to e moved up one row inside columns 11 to 30.
  for (int row = 6; row <= 8; ++row) {
    // After the scroll, screen row 6 shows row 7's letter 'b', and each row below shows the letter
    // of the row under it.
    EXPECT_EQ(sys.RowText(row), Repeat(10, '.') + Repeat(20, static_cast<char>('a' + row - 5)) +
                                    Repeat(50, '.'))
        << row;
    EXPECT_EQ(sys.AttrAt(11, row), 0x10 + row + 1) << row;
  }
  // Row 9 now holds old row 10, with "ee" in columns 11 and 12 and "xy" at window column 3. The
  // break blanked the rest up to column 30.
  EXPECT_EQ(sys.TextAt(10, 9, 22), ".eexy" + Repeat(16, ' ') + ".");
  // The new bottom row is blank with the attributes it had, "zw" at its start.
  EXPECT_EQ(sys.TextAt(10, 10, 22), ".zw" + Repeat(18, ' ') + ".");
  // Column 11 keeps 0x1A, moved up from row 10, while the written cells carry the write's 0x4F.
  EXPECT_EQ(sys.AttrAt(11, 9), 0x1A);
  EXPECT_EQ(sys.AttrAt(13, 9), 0x4F);
  // In this mode, cells of the new bottom row, both under "zw" and beyond it, carry the write's
  // attribute.
  EXPECT_EQ(sys.AttrAt(11, 10), 0x4F);
  EXPECT_EQ(sys.AttrAt(15, 10), 0x4F);
  EXPECT_EQ(sys.RowText(5), Repeat(80, '.'));
  EXPECT_EQ(sys.RowText(11), Repeat(80, '.'));
}

// The break is the last thing in the text, so the window does not scroll. Row 9 keeps its 'd'
// labels, and row 10 shows "ee", "xy" and the blanked rest.
TEST_F(ScreenTest, BreakAtTheEndOfTheBottomRowDoesNotScroll) {
  LabelWindowRows();
  SetWindow(11, 6, 30, 10);
  WriteAt(3, 5, 0x4F, "xy\r\n");
  EXPECT_EQ(sys.TextAt(11, 9, 20), Repeat(20, 'd'));
  EXPECT_EQ(sys.TextAt(11, 10, 20), "eexy" + Repeat(16, ' '));
}

// In window mode, positions count from the window's top-left corner and text is cut at the
// window's right edge. "abcdef" at window column 18 is screen column 28, so only "abc" fits before
// column 31.
TEST_F(ScreenTest, WindowModeCountsFromTheWindowAndClipsAtItsEdge) {
  Dots();
  SetWindow(11, 6, 30, 10);
  WriteAt(1, 1, 0x1E, "corner");
  EXPECT_EQ(sys.TextAt(10, 6, 8), ".corner.");
  WriteAt(18, 2, 0x1E, "abcdef");
  EXPECT_EQ(sys.TextAt(27, 7, 5), ".abc.");
  WriteCentred(3, 0x1E, "mid");
  EXPECT_EQ(sys.TextAt(18, 8, 5), ".mid.");  // (20 - 3) div 2 + 1 = 9th window column
  WriteOnMiddleRow(1, 0x1E, "m");
  EXPECT_EQ(sys.CharAt(11, 7), 'm');  // 5 rows: the middle row is 2
  // Clearing window row 4 blanks screen row 9 in columns 11 to 30 only; column 31 keeps the dot
  // fill attribute.
  ClearRow(4, 0x2F);
  EXPECT_EQ(sys.TextAt(10, 9, 22), "." + Repeat(20, ' ') + ".");
  EXPECT_EQ(sys.AttrAt(30, 9), 0x2F);
  EXPECT_EQ(sys.AttrAt(31, 9), Back);

  // SwapAbsolute returns the mode it replaced, false when switching absolute on from window mode,
  // and records the mode in page 0's record. Absolute mode then counts from the screen's corner.
  EXPECT_FALSE(SwapAbsolute(true));
  EXPECT_TRUE(PageSlots[0]->absolute);
  WriteAt(1, 1, 0x1E, "abs");
  EXPECT_EQ(sys.TextAt(1, 1, 4), "abs.");
  EXPECT_TRUE(SwapAbsolute(false));
  EXPECT_TRUE(Target.windowMode);
}

// The cases have a zero left or top, left beyond right, top beyond bottom, right beyond 80, or
// bottom beyond 25. Each is ignored and the 5, 5, 20, 20 window stays.
TEST_F(ScreenTest, InvalidWindowsAreIgnored) {
  struct Rect {
    uint8_t left, top, right, bottom;
  };
  const std::vector<Rect> invalid = {
      {0, 1, 10, 10}, {1, 0, 10, 10}, {11, 1, 10, 10}, {1, 11, 10, 10}, {1, 1, 81, 10}, {1, 1, 80, 26},
  };
  SetWindow(5, 5, 20, 20);
  for (const auto& r : invalid) {
    SetWindow(r.left, r.top, r.right, r.bottom);
    EXPECT_EQ(Target.windowLeft, 5);
    EXPECT_EQ(Target.windowTop, 5);
    EXPECT_EQ(Target.windowRight, 20);
    EXPECT_EQ(Target.windowBottom, 20);
  }
  SetWindow(1, 1, 80, 25);
  EXPECT_EQ(Target.windowRight, 80);
}

// Column 21 and row 6 lie just outside the 20 by 5 window, 128 and above are refused outright, and
// WriteCharsAt refuses column or row 0. Even absolute mode refuses 130, so the screen stays all
// dots.
TEST_F(ScreenTest, WritesOutsideTheWindowOrContractAreRefused) {
  SetWindow(11, 6, 30, 10);
  struct Refused {
    uint8_t col, row;
  };
  const std::vector<Refused> positions = {{21, 1}, {1, 6}, {128, 1}, {1, 128}, {200, 200}};
  Dots();
  for (const auto& p : positions) {
    WriteAt(p.col, p.row, 0x1E, "x");
    WriteCharsAt(p.col, p.row, "x");
  }
  WriteCharsAt(0, 1, "x");
  WriteCharsAt(1, 0, "x");
  SetAbsolute(true);
  WriteAt(130, 1, 0x1E, "x");
  WriteCharsAt(1, 130, "x");
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(sys.RowText(row), Repeat(80, '.')) << row;
}

// The text ends at the given column and is cut on the left when too long. Twelve characters ending
// at column 10 show their last ten from column 1.
TEST_F(ScreenTest, RightAlignedAndBetween) {
  Dots();
  WriteRightAligned(10, 2, 0x1E, "ABCDEFGHIJKL");
  EXPECT_EQ(sys.TextAt(1, 2, 11), "CDEFGHIJKL.");
  WriteRightAligned(20, 3, 0x1E, "abcde");
  EXPECT_EQ(sys.TextAt(15, 3, 7), ".abcde.");
  WriteBetween(10, 20, 4, 0x1E, "abc");  // 11 columns: starts 4 in
  EXPECT_EQ(sys.TextAt(13, 4, 5), ".abc.");
  WriteBetween(10, 12, 5, 0x1E, "abcd");  // too long: starts at the left
  EXPECT_EQ(sys.TextAt(9, 5, 6), ".abcd.");
}

// Each tilde switches between the normal and highlight attributes and takes no cell. A doubled
// tilde switches twice, and an odd count leaves the tail highlighted.
TEST_F(ScreenTest, MarkedTextSwitchesAttributes) {
  constexpr uint8_t H = 0x4E, N = 0x1F;
  struct MarkCase {
    std::string text;
    std::string shown;
    std::vector<uint8_t> attrs;
  };
  const std::vector<MarkCase> cases = {
      {"Press ~Enter~ now", "Press Enter now", {N, N, N, N, N, N, H, H, H, H, H, N, N, N, N}},
      {"  ~A~bort  ", "  Abort  ", {N, N, H, N, N, N, N, N, N}},
      {"ab~~cd", "abcd", {N, N, N, N}},
      {"ab~cd", "abcd", {N, N, H, H}},  // odd marks: the tail stays highlighted
      {"~~~x", "x", {H}},
  };
  for (const auto& c : cases) {
    Dots();
    WriteMarked(10, 4, H, N, c.text);
    EXPECT_EQ(sys.TextAt(9, 4, static_cast<int>(c.shown.size()) + 2), "." + c.shown + ".") << c.text;
    EXPECT_EQ(Attrs(10, 4, static_cast<int>(c.shown.size())), c.attrs) << c.text;
  }
}

// With KeepAttribute as the normal attribute, the unmarked pieces keep the screen's 0x35 and only
// the marked 'b' takes 0x4E.
TEST_F(ScreenTest, MarkedPieceInAttributeZeroKeepsTheScreen) {
  for (int col = 1; col <= 4; ++col) sys.PokeCell(col, 2, '.', 0x35);
  WriteMarked(1, 2, 0x4E, KeepAttribute, "a~b~c");
  EXPECT_EQ(sys.TextAt(1, 2, 4), "abc.");
  EXPECT_EQ(Attrs(1, 2, 3), (std::vector<uint8_t>{0x35, 0x4E, 0x35}));
}

// Centring uses the six visible characters, not the eight with tildes: (80 - 6) div 2 + 1 = 38, so
// the highlighted 'O' is at column 40.
TEST_F(ScreenTest, MarkedCentredUsesTheVisibleLength) {
  Dots();
  WriteMarkedCentred(7, 0x4E, 0x1F, "  ~O~K  ");
  EXPECT_EQ(sys.TextAt(37, 7, 8), ".  OK  .");
  EXPECT_EQ(sys.AttrAt(40, 7), 0x4E);
  EXPECT_EQ(sys.AttrAt(41, 7), 0x1F);
}

// ReadCell counts from the window, so window cell 2, 2 is screen cell 12, 7. The bound is the
// target's buffer, not the window: window column 71 would be screen column 81, and window row 21
// would be screen row 26.
TEST_F(ScreenTest, ReadCellCountsFromTheWindowAndStaysInsideTheTarget) {
  sys.PokeCell(12, 7, 'Q', 0x5A);
  SetWindow(11, 6, 30, 10);
  uint8_t attr = 1, ch = 1;
  ReadCell(2, 2, attr, ch);
  EXPECT_EQ(ch, 'Q');
  EXPECT_EQ(attr, 0x5A);
  EXPECT_EQ(AttrAt(2, 2), 0x5A);
  // Beyond the buffer: character 0 in attribute 0.
  for (auto [col, row] : std::vector<std::pair<uint8_t, uint8_t>>{{71, 1}, {1, 21}, {255, 255}}) {
    ReadCell(col, row, attr, ch);
    EXPECT_EQ(attr, 0) << int{col} << "," << int{row};
    EXPECT_EQ(ch, 0);
  }
  SetAbsolute(true);
  // In absolute mode column 0 is refused and 12, 7 is read as a screen position.
  EXPECT_EQ(AttrAt(0, 1), 0);
  EXPECT_EQ(AttrAt(12, 7), 0x5A);
}

// A window record holds width times height cells of two bytes each, row by row. Writes go to its
// inner rectangle, columns 2 to 9 and rows 2 to 3, and never reach video memory.
TEST_F(ScreenTest, WindowTargetWritesIntoTheRecordsInnerRectangle) {
  WindowRecord window;
  window.width = 10;
  window.height = 4;
  window.cells.assign(10 * 4 * 2, 0);
  window.innerLeft = 2;
  window.innerTop = 2;
  window.innerRight = 9;
  window.innerBottom = 3;
  SelectWindowTarget(window, false);

  WriteAt(1, 1, 0x1E, "abcdefghijk");
  // Window position 1, 1 is record column 2, row 2, which is byte (1 * 10 + 1) * 2.
  EXPECT_EQ(window.cells[(1 * 10 + 1) * 2], 'a');
  EXPECT_EQ(window.cells[(1 * 10 + 1) * 2 + 1], 0x1E);
  EXPECT_EQ(window.cells[(1 * 10 + 8) * 2], 'h');
  EXPECT_EQ(window.cells[(1 * 10 + 9) * 2], 0) << "cut at the inner rectangle";
  EXPECT_EQ(sys.RowText(2), Repeat(80, ' ')) << "nothing reaches the screen";

  // On a window target, SetWindow sets the record's inner rectangle, and a window wider than the
  // record is refused.
  SetWindow(1, 1, 10, 4);
  EXPECT_EQ(window.innerRight, 10);
  EXPECT_EQ(window.innerBottom, 4);
  SetWindow(1, 1, 11, 4);  // wider than the record
  EXPECT_EQ(window.innerRight, 10);

  // On a window target, absolute mode clears WindowModeFlag in the record's flags, and switching
  // back sets it again.
  EXPECT_FALSE(SwapAbsolute(true));
  EXPECT_EQ(window.flags & WindowModeFlag, 0);
  EXPECT_FALSE(Target.windowMode);
  EXPECT_TRUE(SwapAbsolute(false));
  EXPECT_NE(window.flags & WindowModeFlag, 0);
  SelectScreen();
}

// A 200-column record with flags 0 is written as a whole, yet positions from 128 on are refused.
// "ab" at 126 lands in columns 126 and 127.
TEST_F(ScreenTest, PositionsFrom128OnAreRefusedEvenInAWideTarget) {
  WindowRecord wide;
  wide.width = 200;
  wide.height = 2;
  wide.cells.assign(200 * 2 * 2, 0);
  wide.flags = 0;  // absolute: the whole record
  SelectWindowTarget(wide, false);
  WriteAt(126, 1, 0x1E, "ab");
  WriteAt(128, 1, 0x1E, "c");
  WriteAt(150, 2, 0x1E, "d");
  WriteCharsAt(190, 1, "e");
  // Column 126 of row 1 is byte (126 - 1) * 2 = 250.
  EXPECT_EQ(wide.cells[125 * 2], 'a');
  EXPECT_EQ(wide.cells[126 * 2], 'b');
  const auto written = std::count_if(wide.cells.begin(), wide.cells.end(),
                                     [](uint8_t b) { return b != 0; });
  // The two characters and their two attributes are the only nonzero bytes.
  EXPECT_EQ(written, 4) << "only a and b with their attributes";
  SelectScreen();
}

// In characters-only mode the scroll moves attributes with the rows: row 9 takes row 10's 0x1A,
// the new bottom row keeps 0x1A, and row 6 takes row 7's 0x17.
TEST_F(ScreenTest, ScrolledBottomRowKeepsItsAttributes) {
  LabelWindowRows();
  SetWindow(11, 6, 30, 10);
  WriteCharsAt(1, 5, "x\ny");
  EXPECT_EQ(sys.TextAt(11, 9, 20), "x" + Repeat(19, ' '));
  EXPECT_EQ(sys.TextAt(11, 10, 20), "y" + Repeat(19, ' '));
  EXPECT_EQ(Attrs(11, 9, 20), std::vector<uint8_t>(20, 0x1A));
  EXPECT_EQ(Attrs(11, 10, 20), std::vector<uint8_t>(20, 0x1A));
  EXPECT_EQ(Attrs(11, 6, 20), std::vector<uint8_t>(20, 0x17));
}

// Once SnowCheck is on, each write into video memory waits for retrace once, however many rows it
// covers. Refused writes, empty writes and buffers outside video memory never wait.
TEST_F(ScreenTest, CgaWaitsForRetraceOncePerWriteToTheScreen) {
  EXPECT_FALSE(SnowCheck);
  WriteAt(1, 1, 0x1E, "no wait on VGA");
  EXPECT_EQ(sys.RetraceWaits(), 0);

  sys.Display() = DisplaySetup::Cga();
  Restart();
  ASSERT_TRUE(SnowCheck);
  EXPECT_TRUE(InVideoMemory(Target.cells));
  const int before = sys.RetraceWaits();
  WriteAt(1, 1, 0x1E, Repeat(80, 'x'));
  EXPECT_EQ(sys.RetraceWaits(), before + 1);
  WriteCharsAt(1, 2, "a\r\nb\r\nc");
  EXPECT_EQ(sys.RetraceWaits(), before + 2);
  WriteAt(100, 1, 0x1E, "refused");
  WriteAt(1, 1, 0x1E, "");
  EXPECT_EQ(sys.RetraceWaits(), before + 2);

  std::vector<uint8_t> offscreen(80 * 25 * 2, 0);
  EXPECT_FALSE(InVideoMemory(offscreen.data()));
  WaitRetraceFor(offscreen.data());
  EXPECT_EQ(sys.RetraceWaits(), before + 2);
}

class ScreenMouseTest : public ScreenTest {
 protected:
  // Installs a two-button mouse, restarts so the library sees it, and shows the pointer.
  void SetUp() override {
    ScreenTest::SetUp();
    sys.InstallMouse(2);
    Restart();
    ShowMouse(true);
  }
  // Puts the pointer on a cell.
  void PointAt(int col, int row) {
    // The platform reports the pointer in pixels at eight per cell, so column 1 is pixel 0 and
    // column 12 is pixel 88.
    sys.SetMousePixel(static_cast<uint16_t>((col - 1) * 8), static_cast<uint16_t>((row - 1) * 8));
  }
  // Keeps only the logged show (1) and hide (2) calls, in order.
  std::vector<int> ShowHideCalls() const {
    std::vector<int> calls;
    for (const auto& call : sys.MouseCalls()) {
      if (call.function == 1 || call.function == 2) calls.push_back(call.function);
    }
    return calls;
  }
};

// The pointer at column 12 lies inside "Hello" at columns 10 to 14, so the write hides it and then
// shows it again.
TEST_F(ScreenMouseTest, PointerIsHiddenAroundAWriteUnderIt) {
  PointAt(12, 5);
  sys.ClearMouseCalls();
  WriteAt(10, 5, 0x1E, "Hello");
  EXPECT_EQ(ShowHideCalls(), (std::vector<int>{2, 1}));
  EXPECT_TRUE(sys.PointerShown());
  EXPECT_TRUE(MouseVisible);
  EXPECT_EQ(sys.TextAt(10, 5, 5), "Hello");

  sys.ClearMouseCalls();
  WriteCharsAt(11, 5, "ell");
  EXPECT_EQ(ShowHideCalls(), (std::vector<int>{2, 1}));
}

// Neither a write nor a read away from the pointer touches it. Once the library has hidden the
// pointer, even a write under it makes no calls.
TEST_F(ScreenMouseTest, PointerElsewhereStaysShown) {
  PointAt(40, 20);
  sys.ClearMouseCalls();
  WriteAt(10, 5, 0x1E, "Hello");
  uint8_t attr = 0, ch = 0;
  ReadCell(10, 5, attr, ch);
  EXPECT_TRUE(ShowHideCalls().empty());
  ShowMouse(false);
  PointAt(12, 5);
  sys.ClearMouseCalls();
  WriteAt(10, 5, 0x1E, "Hello");
  EXPECT_TRUE(ShowHideCalls().empty()) << "a hidden pointer is left alone";
}

// Window column 3, row 2 is screen cell 13, 7, so the guard compares the pointer with screen
// positions rather than window positions.
TEST_F(ScreenMouseTest, GuardUsesScreenPositionsInsideAWindow) {
  SetWindow(11, 6, 30, 10);
  PointAt(13, 7);  // column 3, row 2 of the window
  sys.ClearMouseCalls();
  WriteAt(1, 2, 0x1E, "abcd");
  EXPECT_EQ(ShowHideCalls(), (std::vector<int>{2, 1}));
  sys.ClearMouseCalls();
  uint8_t attr = 0, ch = 0;
  ReadCell(3, 2, attr, ch);
  EXPECT_EQ(ch, 'c');
  EXPECT_EQ(ShowHideCalls(), (std::vector<int>{2, 1}));
}

// The pointer is on the window's top row, not the written one, but the scroll rewrites every
// window row, so the pointer is hidden all the same.
TEST_F(ScreenMouseTest, ScrollingWriteHidesAPointerAnywhereInTheWindow) {
  SetWindow(11, 6, 30, 10);
  PointAt(20, 6);  // top row of the window, which the scroll rewrites
  sys.ClearMouseCalls();
  WriteAt(1, 5, 0x1E, "a\nb");
  EXPECT_EQ(ShowHideCalls(), (std::vector<int>{2, 1}));
}

}  // namespace
}  // namespace tamsel
