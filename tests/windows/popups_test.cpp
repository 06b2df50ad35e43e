#include "windows/popups.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "screen/boxes.h"
#include "screen/cursor.h"
#include "screen/pages.h"
#include "screen/screen.h"
#include "support/library.h"
#include "system/utilities.h"
#include "windows/window_stack.h"

namespace tamsel {
namespace {

class PopupsTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    PaintPattern();
  }

  // A screen where every cell differs from its neighbours.
  void PaintPattern() {
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        sys.PokeCell(column, row, static_cast<uint8_t>('!' + (column * 7 + row) % 90),
                     static_cast<uint8_t>((column + row * 3) & 0x7F));
      }
    }
  }

  // Puts the cursor somewhere with a distinct shape.
  void SetCursor(uint8_t column, uint8_t row, uint8_t start, uint8_t end) {
    PlaceCursor(column, row);
    SetCursorShape(start, end);
  }

  void ExpectCursor(int column, int row, uint8_t start, uint8_t end) {
    EXPECT_EQ(sys.CursorColumn(), column);
    EXPECT_EQ(sys.CursorRow(), row);
    EXPECT_EQ(sys.CursorStart(), start);
    EXPECT_EQ(sys.CursorEnd(), end);
  }

  // Every cell is as in `before`; the first that is not is named.
  void ExpectScreenAsBefore(const std::vector<uint8_t>& before) {
    ExpectUnchangedOutside(before, 0, 0, 0, 0);
  }

  // Cells outside the rectangle are as in `before`.
  void ExpectUnchangedOutside(const std::vector<uint8_t>& before, int x1, int y1, int x2, int y2) {
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        if (column >= x1 && column <= x2 && row >= y1 && row <= y2) continue;
        const size_t at = (static_cast<size_t>(row - 1) * 80 + (column - 1)) * 2;
        ASSERT_EQ(sys.VideoCells()[at], before[at]) << column << "," << row;
        ASSERT_EQ(sys.VideoCells()[at + 1], before[at + 1]) << column << "," << row;
      }
    }
  }
};

TEST_F(PopupsTest, BoxWithShadowIsDrawnAndTheAreaComesBack) {
  const std::vector<uint8_t> before = sys.VideoCells();
  SetCursor(10, 20, 6, 7);

  OpenPopup(20, 5, 60, 15, 0x1E, box::SingleAlt);
  ASSERT_EQ(PopupCount, 1);
  const PopupRecord& record = *PopupStack[0];
  EXPECT_EQ(record.x1, 20);
  EXPECT_EQ(record.y1, 5);
  EXPECT_EQ(record.x2, 62);
  EXPECT_EQ(record.y2, 16);
  EXPECT_EQ(record.savedCells.size(), 43u * 12u * 2u);

  // A single-line frame, the interior blank in attr.
  EXPECT_EQ(sys.CharAt(20, 5), 0xDA);
  EXPECT_EQ(sys.CharAt(60, 5), 0xBF);
  EXPECT_EQ(sys.CharAt(20, 15), 0xC0);
  EXPECT_EQ(sys.CharAt(60, 15), 0xD9);
  EXPECT_EQ(sys.CharAt(40, 5), 0xC4);
  EXPECT_EQ(sys.CharAt(20, 10), 0xB3);
  EXPECT_EQ(sys.AttrAt(20, 5), 0x1E);
  EXPECT_EQ(sys.CharAt(40, 10), ' ');
  EXPECT_EQ(sys.AttrAt(40, 10), 0x1E);
  // The shadow: two columns on the right from the second row, one row below
  // from the third column; the characters under it stay.
  for (int row = 6; row <= 16; ++row) {
    EXPECT_EQ(sys.AttrAt(61, row), ShadowAttr) << row;
    EXPECT_EQ(sys.AttrAt(62, row), ShadowAttr) << row;
  }
  EXPECT_EQ(sys.AttrAt(22, 16), ShadowAttr);
  EXPECT_EQ(sys.CharAt(22, 16), before[((15 * 80) + 21) * 2]);
  EXPECT_NE(sys.AttrAt(21, 16), ShadowAttr);
  EXPECT_NE(sys.AttrAt(61, 5), ShadowAttr);
  ExpectUnchangedOutside(before, 20, 5, 62, 16);

  SetCursor(1, 1, 0, 0);
  ClosePopup();
  EXPECT_EQ(PopupCount, 0);
  EXPECT_EQ(sys.VideoCells(), before);
  ExpectCursor(10, 20, 6, 7);
}

TEST_F(PopupsTest, AreaBeyondTheEdgeIsShiftedIntoTheScreen) {
  const std::vector<uint8_t> before = sys.VideoCells();
  OpenPopup(75, 3, 84, 8, 0x70, box::Single);
  ASSERT_EQ(PopupCount, 1);
  EXPECT_EQ(PopupStack[0]->x1, 71);
  EXPECT_EQ(PopupStack[0]->x2, 80);
  EXPECT_EQ(PopupStack[0]->y1, 3);
  EXPECT_EQ(PopupStack[0]->y2, 9);
  // The box is drawn where it was asked for; its right part is dropped.
  EXPECT_EQ(sys.CharAt(75, 3), 0xDA);
  EXPECT_EQ(sys.CharAt(80, 3), 0xC4);
  EXPECT_EQ(sys.CharAt(75, 8), 0xC0);
  ExpectUnchangedOutside(before, 71, 3, 80, 9);

  ClosePopup();
  EXPECT_EQ(sys.VideoCells(), before);

  // Off the top-left corner the area moves right and down.
  OpenPopup(-2, 0, 10, 5, 0x70, box::Single);
  ASSERT_EQ(PopupCount, 1);
  EXPECT_EQ(PopupStack[0]->x1, 1);
  EXPECT_EQ(PopupStack[0]->x2, 15);
  EXPECT_EQ(PopupStack[0]->y1, 1);
  EXPECT_EQ(PopupStack[0]->y2, 7);
  ClosePopup();
  EXPECT_EQ(sys.VideoCells(), before);
}

TEST_F(PopupsTest, EveryCellTheBoxDrawsComesBackWhateverItsHeight) {
  // The title bar draws its line on the third row and style 9 its pattern
  // on the fourth, below a rectangle shorter than that; the
  // three-dimensional styles clear their first inner row.
  struct Case {
    int16_t y1, y2;
    BoxStyle style;
  };
  const Case cases[] = {
      {9, 9, 5},  {9, 10, 5}, {9, 9, 9},  {9, 10, 9}, {9, 11, 9},  {9, 9, 7},
      {9, 9, 8},  {9, 9, 1},  {9, 9, 3},  {24, 24, 9}, {25, 25, 5}, {9, 9, 219},
      // The bottom row above the top row: the frame draws both.
      {10, 9, 0}, {10, 9, 1}, {10, 9, 5}, {10, 9, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.style) + " rows " + std::to_string(c.y1) + "-" +
                 std::to_string(c.y2));
    PaintPattern();
    const std::vector<uint8_t> before = sys.VideoCells();
    OpenPopup(22, c.y1, 39, c.y2, 0x1E, c.style);
    ASSERT_EQ(PopupCount, 1);
    ASSERT_NE(sys.VideoCells(), before);
    ClosePopup();
    EXPECT_EQ(PopupCount, 0);
    ExpectScreenAsBefore(before);
  }
}

TEST_F(PopupsTest, TwoPopupsCloseInReverseOrderToTheFirstScreen) {
  const std::vector<uint8_t> before = sys.VideoCells();
  SetCursor(5, 5, 6, 7);
  OpenPopup(10, 4, 40, 12, 0x1F, box::Double);
  const std::vector<uint8_t> withFirst = sys.VideoCells();
  SetCursor(30, 8, 2, 5);
  OpenPopup(30, 8, 70, 20, 0x4E, box::Single);
  EXPECT_EQ(PopupCount, 2);
  HideCursor();

  ClosePopup();
  EXPECT_EQ(sys.VideoCells(), withFirst);
  ExpectCursor(30, 8, 2, 5);
  ClosePopup();
  EXPECT_EQ(sys.VideoCells(), before);
  ExpectCursor(5, 5, 6, 7);

  // A further close has nothing left to undo.
  WriteAt(1, 1, 0x07, "kept");
  const std::vector<uint8_t> after = sys.VideoCells();
  ClosePopup();
  EXPECT_EQ(sys.VideoCells(), after);
}

TEST_F(PopupsTest, HiddenCursorIsHiddenAgainAfterClosing) {
  HideCursor();
  OpenPopup(10, 4, 40, 12, 0x1F, box::Single);
  ShowCursor();
  ClosePopup();
  EXPECT_TRUE(sys.CursorHidden());
}

TEST_F(PopupsTest, NothingHappensUnlessTheScreenIsTheTarget) {
  SaveScreenToPage(3);
  SelectPage(3);
  const std::vector<uint8_t> before = sys.VideoCells();
  const std::vector<uint8_t> page = PageSlots[3]->storage;
  OpenPopup(10, 4, 40, 12, 0x1F, box::Single);
  EXPECT_EQ(PopupCount, 0);
  EXPECT_EQ(sys.VideoCells(), before);
  EXPECT_EQ(PageSlots[3]->storage, page);

  // A popup opened on the screen is not closed while a page is the target.
  SelectScreen();
  OpenPopup(10, 4, 40, 12, 0x1F, box::Single);
  const std::vector<uint8_t> drawn = sys.VideoCells();
  SelectPage(3);
  ClosePopup();
  EXPECT_EQ(PopupCount, 1);
  EXPECT_EQ(sys.VideoCells(), drawn);
  SelectScreen();
  ClosePopup();
  EXPECT_EQ(sys.VideoCells(), before);

  // Nor while a window is the target, though the screen page is current.
  const WindowHandle window = OpenWindow(50, 15, 70, 22, box::Single);
  ActivateWindow(window);
  const std::vector<uint8_t> windowCells = FindWindow(window)->cells;
  OpenPopup(10, 4, 40, 12, 0x1F, box::Single);
  EXPECT_EQ(PopupCount, 0);
  EXPECT_EQ(sys.VideoCells(), before);
  EXPECT_EQ(FindWindow(window)->cells, windowCells);
  CloseWindow(window);
  EXPECT_EQ(sys.VideoCells(), before);
}

TEST_F(PopupsTest, RefusedOpenDrawsNothingAndItsCloseLeavesTheOuterPopup) {
  const std::vector<uint8_t> before = sys.VideoCells();
  OpenPopup(10, 4, 40, 12, 0x1F, box::Single);
  const std::vector<uint8_t> withOuter = sys.VideoCells();

  sys.SetFreeMemory(MemoryReserve + 100);
  OpenPopup(20, 6, 60, 18, 0x4E, box::Double);
  EXPECT_EQ(PopupCount, 1);
  EXPECT_EQ(sys.VideoCells(), withOuter);
  ClosePopup();  // pairs with the refused open
  EXPECT_EQ(PopupCount, 1);
  EXPECT_EQ(sys.VideoCells(), withOuter);

  sys.SetFreeMemory(400000);
  ClosePopup();
  EXPECT_EQ(PopupCount, 0);
  EXPECT_EQ(sys.VideoCells(), before);

  // Refused with none open: the paired close changes nothing either.
  sys.SetFreeMemory(0);
  OpenPopup(20, 6, 60, 18, 0x4E, box::Double);
  EXPECT_EQ(sys.VideoCells(), before);
  sys.SetFreeMemory(400000);
  OpenPopup(1, 1, 10, 5, 0x4E, box::Double);
  ClosePopup();
  EXPECT_EQ(sys.VideoCells(), before);
  ClosePopup();
  EXPECT_EQ(sys.VideoCells(), before);
}

TEST_F(PopupsTest, AnEleventhPopupIsRefusedAndStaysPaired) {
  const std::vector<uint8_t> before = sys.VideoCells();
  std::vector<std::vector<uint8_t>> screens;
  for (int i = 0; i < PopupStackSize; ++i) {
    screens.push_back(sys.VideoCells());
    OpenPopup(static_cast<int16_t>(2 + i * 3), static_cast<int16_t>(1 + i), 40, 20, 0x1F, box::Single);
  }
  ASSERT_EQ(PopupCount, PopupStackSize);
  const std::vector<uint8_t> withTen = sys.VideoCells();
  OpenPopup(50, 2, 70, 10, 0x4E, box::Double);
  EXPECT_EQ(PopupCount, PopupStackSize);
  EXPECT_EQ(sys.VideoCells(), withTen);
  ClosePopup();
  EXPECT_EQ(sys.VideoCells(), withTen);
  for (int i = PopupStackSize - 1; i >= 0; --i) {
    ClosePopup();
    ASSERT_EQ(sys.VideoCells(), screens[static_cast<size_t>(i)]) << i;
  }
  EXPECT_EQ(sys.VideoCells(), before);
}

}  // namespace
}  // namespace tamsel
