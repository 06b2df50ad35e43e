/*
 * Manages the page slots and copies rectangles of cells between buffers, each cell being two
 * bytes, character then attribute, row after row. Page 0 is the visible screen on video memory;
 * the other pages own a buffer in their record's storage. SaveScreenToPage creates a page on
 * demand and fills it, and RestorePage copies it back, then reselects the screen and reapplies the
 * saved cursor and window. Allocation failures are reported only through ScreenError, whose codes
 * ScreenErrorText turns into messages.
 */
#include "screen/pages.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

#include "keyboard/mouse.h"
#include "screen/cursor.h"
#include "screen/screen.h"
#include "system/detection.h"
#include "system/utilities.h"

namespace tamsel {

namespace {

constexpr uint8_t LastPage = PageSlotCount - 1;
// Below this much free heap not even a page record can be had.
constexpr int32_t LeastForRecord = 15;

// 80 x 25 cells take 4000 bytes.
size_t CellBytes(int width, int height) {
  return static_cast<size_t>(width) * static_cast<size_t>(height) * 2;
}

// The rectangle lies inside a buffer of width x height cells.
bool FitsIn(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, int width, int height) {
  return x1 >= 1 && y1 >= 1 && x1 <= x2 && y1 <= y2 && x2 <= width && y2 <= height;
}

}  // namespace

void CreatePage(uint8_t n, uint8_t width, uint8_t height) {
  if (n > LastPage) return;
  std::unique_ptr<VirtualPage>& slot = PageSlots[n];
  // Only cell counts are compared, so a 40 x 50 record is kept for an 80 x 25 request with its old
  // width and height; FreePage ignores page 0, so a page-0 record is kept at any size.
  if (slot && int{slot->width} * slot->height != int{width} * height) FreePage(n);
  if (slot) return;  // a page of the same size is reused as it is

  if (MaxAvailLessReserve() <= LeastForRecord) {
    ScreenError = ErrorNoPageRecord;
    return;
  }
  slot = std::make_unique<VirtualPage>();
  const size_t bytes = CellBytes(width, height);
  // Checked for page 0 too, though it allocates no cells; failure drops the fresh record so the
  // slot stays empty.
  if (MaxAvailLessReserve() < static_cast<int64_t>(bytes)) {
    slot.reset();
    ScreenError = ErrorNoPageCells;
    return;
  }
  slot->width = width;
  slot->height = height;
  // Page 0 is the visible screen: its cells are the video memory, which the
  // screen start-up assigns; every other page owns its buffer.
  if (n != 0) {
    slot->storage.assign(bytes, 0);
    slot->cells = slot->storage.data();
  }
}

void SaveScreenToPage(uint8_t n) {
  // Page 0 is the screen itself: there is nothing to save it into.
  if (n == 0 || n > LastPage) return;
  const VirtualPage* screen = PageSlots[0].get();
  CreatePage(n, screen ? screen->width : ScreenColumns, screen ? screen->height : ScreenRows);
  VirtualPage* page = PageSlots[n].get();
  if (!page) return;

  // GetCursor reads the current target, so this saves the cursor of whatever target is selected,
  // not necessarily the screen's.
  GetCursor(page->cursorColumn, page->cursorRow, page->cursorStart, page->cursorEnd);
  if (screen) {
    page->windowLeft = screen->windowLeft;
    page->windowTop = screen->windowTop;
    page->windowRight = screen->windowRight;
    page->windowBottom = screen->windowBottom;
  }
  // Set to the screen size even when CreatePage kept a record of another shape; the storage check
  // below guards the copy.
  page->width = ScreenColumns;
  page->height = ScreenRows;

  // A reused page holds exactly width x height cells; a page that does not
  // (the screen's size changed since) keeps its old cells rather than overflow.
  if (VideoBuffer == nullptr || page->storage.size() < CellBytes(ScreenColumns, ScreenRows)) {
    return;
  }
  PointerHidden pointer;
  CopyAreaOut(1, 1, ScreenColumns, ScreenRows, ScreenColumns, VideoBuffer, page->cells);
}

void RestorePage(uint8_t n) {
  if (n == 0 || n > LastPage) return;
  const VirtualPage* page = PageSlots[n].get();
  if (!page) return;

  if (VideoBuffer != nullptr && page->cells != nullptr && page->width > 0) {
    // Only the part that page and screen have in common, and never more rows
    // than the page's buffer holds.
    const int bufferRows = static_cast<int>(page->storage.size() / CellBytes(page->width, 1));
    const int columns = std::min<int>(page->width, ScreenColumns);
    // An 80 x 25 page restored onto an 80 x 43 screen copies 25 rows; onto a 40-column screen only
    // 40 columns, still read with the page's stride of 80.
    const int rows = std::min({int{page->height}, int{ScreenRows}, bufferRows});
    if (columns >= 1 && rows >= 1) {
      PointerHidden pointer;
      CopyArea(1, 1, static_cast<uint8_t>(columns), static_cast<uint8_t>(rows), page->width,
               page->cells, 1, 1, ScreenColumns, VideoBuffer);
    }
  }

  // SelectScreen comes first because PlaceCursor goes by CurrentPage and SetCursorShape and
  // SetWindow by the target, so all three then address the screen.
  SelectScreen();
  PlaceCursor(page->cursorColumn, page->cursorRow);
  SetCursorShape(page->cursorStart, page->cursorEnd);
  SetWindow(page->windowLeft, page->windowTop, page->windowRight, page->windowBottom);
}

void FreePage(uint8_t n) {
  if (n == 0 || n > LastPage || !PageSlots[n]) return;
  PageSlots[n].reset();
  // Selecting the screen keeps the target off the released cells.
  if (CurrentPage == n) SelectScreen();
}

void SaveArea(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t* dest) {
  // Positions are absolute in the target's buffer, without window-mode offset; a rectangle outside
  // it copies nothing.
  if (dest == nullptr || Target.cells == nullptr) return;
  if (!FitsIn(x1, y1, x2, y2, Target.width, Target.height)) return;
  PointerHidden pointer;
  CopyAreaOut(x1, y1, x2, y2, Target.width, Target.cells, dest);
}

void RestoreArea(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, const uint8_t* src) {
  if (src == nullptr || Target.cells == nullptr) return;
  if (!FitsIn(x1, y1, x2, y2, Target.width, Target.height)) return;
  const auto blockWidth = static_cast<uint8_t>(x2 - x1 + 1);
  PointerHidden pointer;
  CopyArea(1, 1, blockWidth, static_cast<uint8_t>(y2 - y1 + 1), blockWidth, src, x1, y1,
           Target.width, Target.cells);
}

void CopyAreaOut(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t width,
                 const uint8_t* src, uint8_t* dest) {
  if (src == nullptr || dest == nullptr) return;
  // Height 255 only bounds the rows to a byte; src must hold at least y2 rows of width cells and
  // dest the whole block.
  if (!FitsIn(x1, y1, x2, y2, width, 255)) return;
  const size_t rowBytes = CellBytes(x2 - x1 + 1, 1);
  const size_t stride = CellBytes(width, 1);
  // Width 80, x1 3, y1 2 start at 160 + 4 = 164 bytes.
  const uint8_t* from = src + (y1 - 1) * stride + CellBytes(x1 - 1, 1);
  for (int row = y1; row <= y2; ++row) {
    std::memmove(dest, from, rowBytes);
    dest += rowBytes;
    from += stride;
  }
}

void CopyArea(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t srcWidth,
              const uint8_t* src, uint8_t dx, uint8_t dy, uint8_t dstWidth, uint8_t* dst) {
  if (src == nullptr || dst == nullptr) return;
  if (!FitsIn(x1, y1, x2, y2, srcWidth, 255)) return;
  const int columns = x2 - x1 + 1;
  // Only the destination columns are checked; dst must hold at least dy + y2 - y1 rows.
  if (dx < 1 || dy < 1 || dx + columns - 1 > dstWidth) return;

  // One wait before the whole copy, only for video memory while SnowCheck is set.
  WaitRetraceFor(dst);
  const size_t rowBytes = CellBytes(columns, 1);
  const size_t srcStride = CellBytes(srcWidth, 1);
  const size_t dstStride = CellBytes(dstWidth, 1);
  const uint8_t* from = src + (y1 - 1) * srcStride + CellBytes(x1 - 1, 1);
  uint8_t* to = dst + (dy - 1) * dstStride + CellBytes(dx - 1, 1);
  for (int row = y1; row <= y2; ++row) {
    std::memmove(to, from, rowBytes);
    from += srcStride;
    to += dstStride;
  }
}

void FillCells(uint8_t* buffer, uint16_t count, uint16_t cell) {
  if (buffer == nullptr) return;
  // Cell 0x1F41 writes character 0x41 in attribute 0x1F; count 0 writes nothing.
  const auto character = static_cast<uint8_t>(cell & 0xFF);
  const auto attr = static_cast<uint8_t>(cell >> 8);
  for (uint16_t i = 0; i < count; ++i) {
    buffer[2 * i] = character;
    buffer[2 * i + 1] = attr;
  }
}

std::string ScreenErrorText(uint16_t code) {
  // Code 0 is no error and gives an empty text; codes other than the two page errors share one
  // text.
  switch (code) {
    case 0:
      return "";
    case ErrorNoPageRecord:
      return "Insufficient memory to initialize program";
    case ErrorNoPageCells:
      return "Virtual page allocation error";
    default:
      return "Internal Fast error";
  }
}

}  // namespace tamsel
