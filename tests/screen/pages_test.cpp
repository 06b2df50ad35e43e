/*
 * Tests saving and restoring the screen through numbered virtual page slots, copying rectangles
 * between cell buffers, and page allocation errors and their texts. A page saved from the screen
 * keeps the cells, cursor position and shape, and the window. RestorePage puts all of these back
 * and makes the screen the target again. Slot 0 holds the screen itself, and empty or out-of-range
 * slots leave the screen and slots unchanged. Area routines take absolute positions, refuse any
 * rectangle not wholly inside the buffer, and store cells as two bytes, character then attribute,
 * row after row.
 */
#include "screen/pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "keyboard/mouse.h"
#include "screen/cursor.h"
#include "screen/screen.h"
#include "support/library.h"
#include "system/detection.h"
#include "system/utilities.h"

namespace tamsel {
namespace {

class PagesTest : public LibraryTest {
 protected:
  // A screen where every cell differs from its neighbours.
  void PaintPattern() {
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        // Character '!' + (7*column + row) mod 90 and attribute (column + 3*row) & 0x7F make
        // neighbouring cells differ in both bytes, so a shifted restore shows up.
        sys.PokeCell(column, row, static_cast<uint8_t>('!' + (column * 7 + row) % 90),
                     static_cast<uint8_t>((column + row * 3) & 0x7F));
      }
    }
  }

  void Scribble() {
    // Resets the window to the whole screen and overwrites every row, so a restore that misses any
    // cell fails the comparison.
    SetWindow(1, 1, 80, 25);
    for (uint8_t row = 1; row <= 25; ++row) ClearRow(row, 0x4F);
    WriteAt(1, 25, 0x1E, "scribbled over");
  }
};

TEST_F(PagesTest, SavedScreenComesBackWithCursorShapeAndWindow) {
  PaintPattern();
  const std::vector<uint8_t> before = sys.VideoCells();
  SetWindow(5, 3, 60, 20);
  SetCursorPos(2, 4);  // screen column 6, row 6
  SetCursorShape(3, 9);

  // The window and cursor are changed before saving, so the window, position and shape must all
  // come back on restore.
  SaveScreenToPage(7);
  ASSERT_NE(PageSlots[7], nullptr);
  EXPECT_EQ(ScreenError, 0);

  Scribble();
  // The cursor is hidden and moved away so that the restored shape and position are visibly put
  // back.
  HideCursor();
  PlaceCursor(70, 22);
  ASSERT_NE(sys.VideoCells(), before);

  RestorePage(7);
  EXPECT_EQ(sys.VideoCells(), before);
  EXPECT_EQ(sys.CursorColumn(), 6);
  EXPECT_EQ(sys.CursorRow(), 6);
  EXPECT_EQ(sys.CursorStart(), 3);
  EXPECT_EQ(sys.CursorEnd(), 9);
  // The restore makes page 0 the target again and copies the saved window into both the target and
  // slot 0.
  EXPECT_EQ(CurrentPage, 0);
  EXPECT_EQ(Target.cells, VideoBuffer);
  EXPECT_EQ(Target.windowLeft, 5);
  EXPECT_EQ(Target.windowTop, 3);
  EXPECT_EQ(Target.windowRight, 60);
  EXPECT_EQ(Target.windowBottom, 20);
  EXPECT_EQ(PageSlots[0]->windowLeft, 5);
  EXPECT_EQ(PageSlots[0]->windowBottom, 20);
  // The cursor counts from the restored window again.
  EXPECT_EQ(CursorCol(), 2);
  EXPECT_EQ(CursorRow(), 4);
}

TEST_F(PagesTest, HiddenCursorStaysHiddenThroughSaveAndRestore) {
  // A hidden cursor is saved as hidden, so showing it in between does not survive the restore.
  HideCursor();
  SaveScreenToPage(7);
  ShowCursor();
  RestorePage(7);
  EXPECT_TRUE(sys.CursorHidden());
}

TEST_F(PagesTest, SavingIntoAPageOfTheSameSizeReusesIt) {
  SaveScreenToPage(7);
  const VirtualPage* page = PageSlots[7].get();
  // Address of the first save's cells, compared after the second save.
  const uint8_t* cells = page->cells;

  // With no memory left a new page could not be had, so the page must be reused.
  sys.SetFreeMemory(0);
  PaintPattern();
  const std::vector<uint8_t> painted = sys.VideoCells();
  SaveScreenToPage(7);
  // No error means no allocation was even tried.
  EXPECT_EQ(ScreenError, 0);
  EXPECT_EQ(PageSlots[7].get(), page);
  EXPECT_EQ(PageSlots[7]->cells, cells);

  Scribble();
  RestorePage(7);
  EXPECT_EQ(sys.VideoCells(), painted);
}

TEST_F(PagesTest, PageOfAnotherSizeIsReplaced) {
  // A 10x4 page takes 80 bytes. Re-creating it at 20x5 gives a 200-byte store that the cells point
  // into, and saving the 80x25 screen into it grows it to 4000 bytes.
  CreatePage(3, 10, 4);
  ASSERT_NE(PageSlots[3], nullptr);
  EXPECT_EQ(PageSlots[3]->storage.size(), 10u * 4 * 2);

  CreatePage(3, 20, 5);
  ASSERT_NE(PageSlots[3], nullptr);
  EXPECT_EQ(PageSlots[3]->width, 20);
  EXPECT_EQ(PageSlots[3]->height, 5);
  EXPECT_EQ(PageSlots[3]->storage.size(), 20u * 5 * 2);
  EXPECT_EQ(PageSlots[3]->cells, PageSlots[3]->storage.data());

  PaintPattern();
  const std::vector<uint8_t> painted = sys.VideoCells();
  SaveScreenToPage(3);
  EXPECT_EQ(PageSlots[3]->storage.size(), 80u * 25 * 2);
  Scribble();
  RestorePage(3);
  EXPECT_EQ(sys.VideoCells(), painted);
}

TEST_F(PagesTest, EmptySlotsAndPageZeroAreLeftAlone) {
  PaintPattern();
  SetCursorPos(9, 9);
  const std::vector<uint8_t> painted = sys.VideoCells();

  // Page 0 is the screen itself, slot 5 is empty and 9 is past the slots; none of these calls may
  // change the screen, the cursor or the slots.
  RestorePage(0);
  RestorePage(5);  // empty
  RestorePage(9);  // no such slot
  FreePage(5);
  FreePage(9);
  FreePage(0);
  SaveScreenToPage(9);

  EXPECT_EQ(sys.VideoCells(), painted);
  EXPECT_EQ(sys.CursorColumn(), 9);
  EXPECT_EQ(sys.CursorRow(), 9);
  ASSERT_NE(PageSlots[0], nullptr);
  EXPECT_EQ(PageSlots[0]->cells, VideoBuffer);
  EXPECT_EQ(PageSlots[5], nullptr);
}

TEST_F(PagesTest, FreeingTheCurrentPageSelectsTheScreen) {
  CreatePage(2, 80, 25);
  PageSlots[2]->windowRight = 80;
  PageSlots[2]->windowBottom = 25;
  SelectPage(2);
  ASSERT_EQ(CurrentPage, 2);

  // Freeing the selected page drops the target back to the screen, so the next write shows on it.
  FreePage(2);
  EXPECT_EQ(PageSlots[2], nullptr);
  EXPECT_EQ(CurrentPage, 0);
  EXPECT_EQ(Target.cells, VideoBuffer);
  EXPECT_TRUE(Target.onScreen);
  WriteAt(1, 1, 0x1F, "ok");
  EXPECT_EQ(sys.TextAt(1, 1, 2), "ok");
}

TEST_F(PagesTest, FreeingAnotherPageKeepsTheTarget) {
  CreatePage(2, 80, 25);
  CreatePage(4, 80, 25);
  PageSlots[2]->windowRight = 80;
  PageSlots[2]->windowBottom = 25;
  SelectPage(2);
  // Freeing an unselected page leaves the target on page 2's record.
  FreePage(4);
  EXPECT_EQ(CurrentPage, 2);
  EXPECT_EQ(Target.page, PageSlots[2].get());
}

struct MemoryCase {
  int32_t maxAvail;  // what the heap reports, before the reserve is taken off
  uint16_t error;
  bool created;
};

class PageMemoryTest : public PagesTest, public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(PageMemoryTest, ShortageLeavesTheSlotEmptyWithItsCode) {
  const MemoryCase& c = GetParam();
  PaintPattern();
  const uint8_t saved = sys.CharAt(1, 1);
  // SetFreeMemory sets what the heap reports before the reserve is taken off.
  sys.SetFreeMemory(c.maxAvail);
  SaveScreenToPage(7);
  EXPECT_EQ(ScreenError, c.error);
  EXPECT_EQ(PageSlots[7] != nullptr, c.created);

  // A following restore of the slot does nothing when it stayed empty.
  sys.PokeCell(1, 1, 'X', 0x4E);
  RestorePage(7);
  EXPECT_EQ(sys.CharAt(1, 1), c.created ? saved : 'X');
}

// Less than 16 bytes over the reserve fails with ErrorNoPageRecord. From 16 to 3999 over, it fails
// with ErrorNoPageCells, since the 80*25*2 = 4000 cell bytes do not fit, and the slot still stays
// empty. 4000 over succeeds.
INSTANTIATE_TEST_SUITE_P(
    Memory, PageMemoryTest,
    ::testing::Values(MemoryCase{DefaultMemoryReserve + 15, ErrorNoPageRecord, false},
                      MemoryCase{DefaultMemoryReserve, ErrorNoPageRecord, false},
                      MemoryCase{0, ErrorNoPageRecord, false},
                      MemoryCase{DefaultMemoryReserve + 16, ErrorNoPageCells, false},
                      MemoryCase{DefaultMemoryReserve + 3999, ErrorNoPageCells, false},
                      MemoryCase{DefaultMemoryReserve + 4000, 0, true}));

TEST(ScreenErrorTextTest, TextsOfTheCodes) {
  EXPECT_EQ(ScreenErrorText(ErrorNoPageRecord), "Insufficient memory to initialize program");
  EXPECT_EQ(ScreenErrorText(ErrorNoPageCells), "Virtual page allocation error");
  EXPECT_EQ(ScreenErrorText(1003), "Internal Fast error");
  // Code 0 gives an empty string.
  EXPECT_EQ(ScreenErrorText(0), "");
}

TEST_F(PagesTest, MousePointerIsHiddenWhileThePageIsSavedAndRestored) {
  // Mouse driver function 2 hides the pointer and 1 shows it. While the pointer is visible, each
  // save and restore wraps its copy in a hide and a show; while it is not, they make no calls.
  sys.InstallMouse(2);
  Restart();
  ShowMouse(true);
  sys.ClearMouseCalls();

  SaveScreenToPage(7);
  EXPECT_EQ(sys.MouseCalls(), (std::vector<MouseCall>{{2}, {1}}));
  sys.ClearMouseCalls();
  RestorePage(7);
  EXPECT_EQ(sys.MouseCalls(), (std::vector<MouseCall>{{2}, {1}}));
  EXPECT_TRUE(MouseVisible);

  ShowMouse(false);
  sys.ClearMouseCalls();
  SaveScreenToPage(7);
  RestorePage(7);
  EXPECT_TRUE(sys.MouseCalls().empty());
}

struct AreaCase {
  uint8_t x1, y1, x2, y2;
};

class AreaTest : public PagesTest, public ::testing::WithParamInterface<AreaCase> {};

TEST_P(AreaTest, SaveThenRestoreLeavesTheTargetUnchanged) {
  const AreaCase& a = GetParam();
  PaintPattern();
  SetWindow(10, 10, 30, 15);  // positions stay absolute whatever the window
  const std::vector<uint8_t> painted = sys.VideoCells();
  const int width = a.x2 - a.x1 + 1;
  const int height = a.y2 - a.y1 + 1;
  // Block of width*height cells, two bytes each.
  std::vector<uint8_t> block(static_cast<size_t>(width * height * 2));

  SaveArea(a.x1, a.y1, a.x2, a.y2, block.data());
  // The block holds the rectangle row after row.
  EXPECT_EQ(block[0], sys.CharAt(a.x1, a.y1));
  EXPECT_EQ(block[1], sys.AttrAt(a.x1, a.y1));
  EXPECT_EQ(block[block.size() - 2], sys.CharAt(a.x2, a.y2));
  if (height > 1) {
    EXPECT_EQ(block[static_cast<size_t>(width * 2)], sys.CharAt(a.x1, a.y1 + 1))
        << "second row of the block";
  }

  // Overwrite the rectangle so that only RestoreArea can bring back the pattern.
  for (int row = a.y1; row <= a.y2; ++row) {
    for (int column = a.x1; column <= a.x2; ++column) sys.PokeCell(column, row, '*', 0x70);
  }
  RestoreArea(a.x1, a.y1, a.x2, a.y2, block.data());
  EXPECT_EQ(sys.VideoCells(), painted);
}

// The cases cover the bottom-right corner block, a single cell, the whole last row, the whole last
// column, the whole screen and an inner block.
INSTANTIATE_TEST_SUITE_P(Rectangles, AreaTest,
                         ::testing::Values(AreaCase{70, 20, 80, 25}, AreaCase{80, 25, 80, 25},
                                           AreaCase{1, 25, 80, 25}, AreaCase{80, 1, 80, 25},
                                           AreaCase{1, 1, 80, 25}, AreaCase{3, 4, 12, 9}));

TEST_F(PagesTest, AreaOfASavedPageTarget) {
  CreatePage(2, 12, 3);
  VirtualPage& page = *PageSlots[2];
  // The page gets a full 12x3 window and absolute mode before being selected. Its bytes are
  // numbered by offset, so block values show which offsets they came from.
  page.windowRight = 12;
  page.windowBottom = 3;
  page.absolute = true;
  for (size_t i = 0; i < page.storage.size(); ++i) page.storage[i] = static_cast<uint8_t>(i);
  const std::vector<uint8_t> original = page.storage;
  SelectPage(2);

  std::vector<uint8_t> block(4 * 2 * 2);
  SaveArea(9, 2, 12, 3, block.data());
  // Row 2 of a 12-column page starts at byte 24; column 9 is 16 bytes further.
  EXPECT_EQ(block[0], 24 + 16);
  // block[8] starts the second block row, 4 cells * 2 bytes in: row 3 begins at byte 48, plus 16
  // for column 9.
  EXPECT_EQ(block[8], 48 + 16);
  std::fill(page.storage.begin(), page.storage.end(), 0);
  RestoreArea(9, 2, 12, 3, block.data());
  for (int row = 2; row <= 3; ++row) {
    for (int column = 9; column <= 12; ++column) {
      const size_t at = static_cast<size_t>(((row - 1) * 12 + column - 1) * 2);
      EXPECT_EQ(page.storage[at], original[at]);
      EXPECT_EQ(page.storage[at + 1], original[at + 1]);
    }
  }
  EXPECT_EQ(page.storage[0], 0) << "cells outside the rectangle stay";
}

TEST_F(PagesTest, AreaOutsideTheTargetIsRefused) {
  PaintPattern();
  const std::vector<uint8_t> painted = sys.VideoCells();
  std::vector<uint8_t> block(200, 0xAA);
  // Each rectangle breaks one bound: column 81, row 26, left past right, and column 0. The block
  // must stay all 0xAA.
  SaveArea(75, 1, 81, 1, block.data());
  SaveArea(1, 25, 1, 26, block.data());
  SaveArea(5, 1, 4, 1, block.data());
  SaveArea(0, 1, 4, 1, block.data());
  EXPECT_EQ(block, std::vector<uint8_t>(200, 0xAA));

  RestoreArea(75, 1, 81, 1, block.data());
  // Rows 24 to 26 overrun the screen, and nothing is written, not even the rows that would fit.
  RestoreArea(1, 24, 10, 26, block.data());
  EXPECT_EQ(sys.VideoCells(), painted);
}

TEST(CopyAreaTest, CopiesBetweenBuffersOfDifferentWidths) {
  // Source 5 x 4 cells numbered by position; destination 7 x 5 cells of zeros.
  std::vector<uint8_t> src(5 * 4 * 2);
  for (int row = 1; row <= 4; ++row) {
    for (int column = 1; column <= 5; ++column) {
      const size_t at = static_cast<size_t>(((row - 1) * 5 + column - 1) * 2);
      src[at] = static_cast<uint8_t>(row * 10 + column);
      src[at + 1] = static_cast<uint8_t>(0x80 + row * 10 + column);
    }
  }
  std::vector<uint8_t> dst(7 * 5 * 2, 0);
  // Source columns 2 to 4, rows 2 to 3 of the 5-wide source go to column 5, row 4 of the 7-wide
  // destination, filling destination columns 5 to 7 and rows 4 to 5. For example, destination (7,
  // 5) receives (5-2)*10 + (7-3) = 34.
  CopyArea(2, 2, 4, 3, 5, src.data(), 5, 4, 7, dst.data());

  for (int row = 1; row <= 5; ++row) {
    for (int column = 1; column <= 7; ++column) {
      const size_t at = static_cast<size_t>(((row - 1) * 7 + column - 1) * 2);
      const bool inside = column >= 5 && column <= 7 && row >= 4 && row <= 5;
      // Destination (5, 4) takes source (2, 2).
      const int expected = inside ? (row - 2) * 10 + (column - 3) : 0;
      EXPECT_EQ(dst[at], expected) << column << "," << row;
      EXPECT_EQ(dst[at + 1], inside ? 0x80 + expected : 0) << column << "," << row;
    }
  }

  std::vector<uint8_t> out;
  out.resize(3 * 2 * 2);
  // CopyAreaOut packs columns 3 to 5 of rows 3 to 4 of the 5-wide source into a gap-free block:
  // 33, 34, 35, then 43, 44, 45.
  CopyAreaOut(3, 3, 5, 4, 5, src.data(), out.data());
  EXPECT_EQ(out, (std::vector<uint8_t>{33, 0x80 + 33, 34, 0x80 + 34, 35, 0x80 + 35, 43,
                                       0x80 + 43, 44, 0x80 + 44, 45, 0x80 + 45}));
}

TEST(CopyAreaTest, RectangleWiderThanTheBuffersIsRefused) {
  std::vector<uint8_t> src(4 * 2 * 2, 1);
  std::vector<uint8_t> dst(4 * 2 * 2, 0);
  CopyArea(1, 1, 5, 1, 4, src.data(), 1, 1, 4, dst.data());  // wider than the source
  CopyArea(1, 1, 2, 1, 4, src.data(), 4, 1, 4, dst.data());  // runs off the destination
  // Column 5 is past the 4-wide source.
  CopyAreaOut(2, 1, 5, 2, 4, src.data(), dst.data());
  EXPECT_EQ(dst, std::vector<uint8_t>(16, 0));
}

TEST(FillCellsTest, StoresCharacterLowAndAttributeHigh) {
  std::vector<uint8_t> cells(5 * 2, 0);
  // In 0x1F41, the low byte 0x41 is the character and the high byte 0x1F the attribute. Only 4
  // cells are written, so the fifth keeps its zeros.
  FillCells(cells.data(), 4, 0x1F41);
  EXPECT_EQ(cells, (std::vector<uint8_t>{'A', 0x1F, 'A', 0x1F, 'A', 0x1F, 'A', 0x1F, 0, 0}));
}

}  // namespace
}  // namespace tamsel
