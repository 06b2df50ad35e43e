#include "screen/compose.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "keyboard/mouse.h"
#include "screen/boxes.h"
#include "screen/view.h"
#include "system/detection.h"
#include "system/platform.h"

namespace tamsel {

WindowRecord* ComposeList = nullptr;
const uint8_t* ComposeBackground = nullptr;
uint8_t* ComposeWork = nullptr;
uint8_t ShadowDirection = ShadowRight | ShadowDown;
bool Composed = false;

namespace {

constexpr size_t RowBytes = TextColumns * 2;

bool ColumnOnScreen(int column) { return column >= 1 && column <= TextColumns; }
bool RowOnScreen(int row) { return row >= 1 && row <= ComposeRows; }

void ShadeCell(int column, int row) {
  ComposeWork[(row - 1) * RowBytes + (column - 1) * 2 + 1] = ShadowAttr;
}

// The shadow of a window at (c, r), w x h, unclipped: the vertical strip two
// columns wide, then the horizontal strip one row high, in the work buffer's
// attributes only, so that the characters beneath stay readable.
void DrawShadowStrips(int c, int r, int w, int h) {
  if (ShadowDirection & ShadowNone) return;
  const bool right = (ShadowDirection & ShadowRight) != 0;
  const bool down = (ShadowDirection & ShadowDown) != 0;

  const int stripColumn = right ? c + w : c - 2;
  const int stripRow = down ? r + 1 : r - 1;
  for (int column = stripColumn; column < stripColumn + 2; ++column) {
    if (!ColumnOnScreen(column)) continue;
    for (int row = stripRow; row < stripRow + h; ++row) {
      if (RowOnScreen(row)) ShadeCell(column, row);
    }
  }

  const int barRow = down ? r + h : r - 1;
  if (!RowOnScreen(barRow)) return;
  const int barColumn = right ? c + 2 : c - 2;
  for (int column = barColumn; column < barColumn + w; ++column) {
    if (ColumnOnScreen(column)) ShadeCell(column, barRow);
  }
}

// The work buffer onto the visible screen, as many rows as the screen has;
// the view follows the windows now shown.
void ShowWork() {
  UpdateView();
  uint8_t* video = Sys().VideoMemory();
  if (video == nullptr || ComposeWork == nullptr) return;
  const int rows = std::min<int>(ComposeRows, Sys().TextRows());
  if (rows <= 0) return;
  std::memcpy(video, ComposeWork, RowBytes * static_cast<size_t>(rows));
}

}  // namespace

void ComposeInit() {
  ComposeWork = Sys().WorkBuffer();
  ShadowDirection = ShadowRight | ShadowDown;
  ComposeList = nullptr;
  ComposeBackground = nullptr;
  Composed = false;
}

void ComposeWindow(const WindowRecord& node) {
  if (ComposeWork == nullptr) return;
  const int c = node.screenColumn;
  const int r = node.screenRow;
  const int w = node.width;
  const int h = node.height;
  // A record whose buffer does not hold its cells is not laid at all.
  if (node.cells.size() < static_cast<size_t>(w) * static_cast<size_t>(h) * 2) return;

  if (c > TextColumns) return;
  int visibleWidth = w;
  if (c + w - 1 > TextColumns) visibleWidth = TextColumns + 1 - c;
  int firstColumn = c;
  if (c < 1) {
    visibleWidth -= 1 - c;
    firstColumn = 1;
  }
  if (visibleWidth <= 0) return;

  if (r > ComposeRows) return;
  int visibleHeight = h;
  if (r + h - 1 > ComposeRows) visibleHeight = ComposeRows + 1 - r;
  int firstRow = r;
  if (r < 1) {
    visibleHeight -= 1 - r;
    firstRow = 1;
  }
  if (visibleHeight <= 0) return;

  const int sourceColumn = 1 + std::max(0, 1 - c);
  const int sourceRow = 1 + std::max(0, 1 - r);
  const size_t sourceStride = static_cast<size_t>(w) * 2;
  const uint8_t* from =
      node.cells.data() + (sourceRow - 1) * sourceStride + static_cast<size_t>(sourceColumn - 1) * 2;
  uint8_t* to = ComposeWork + (firstRow - 1) * RowBytes + static_cast<size_t>(firstColumn - 1) * 2;
  const size_t bytes = static_cast<size_t>(visibleWidth) * 2;
  for (int row = 0; row < visibleHeight; ++row) {
    std::memcpy(to, from, bytes);
    from += sourceStride;
    to += RowBytes;
  }

  DrawShadowStrips(c, r, w, h);
}

void ComposeScreen(bool show) {
  if (ComposeList == nullptr || ComposeWork == nullptr) return;
  // The background is the saved screen: on a screen of fewer than 25 rows it
  // holds only that many, and only that many can be shown.
  const int backgroundRows = std::min<int>(ComposeRows, ScreenRows);
  if (ComposeBackground != nullptr && backgroundRows > 0) {
    std::memcpy(ComposeWork, ComposeBackground, RowBytes * static_cast<size_t>(backgroundRows));
  }
  for (const WindowRecord* node = ComposeList; node != nullptr; node = node->next) {
    ComposeWindow(*node);
  }
  if (show) ShowWork();
}

void RefreshScreen() {
  {
    PointerHidden pointer;
    ComposeScreen(true);
  }
  Composed = true;
}

void RefreshTop() {
  if (!Composed) {
    RefreshScreen();
    return;
  }
  PointerHidden pointer;
  if (ComposeList == nullptr) return;
  const WindowRecord* top = ComposeList;
  while (top->next != nullptr) top = top->next;
  ComposeWindow(*top);
  ShowWork();
}

}  // namespace tamsel
