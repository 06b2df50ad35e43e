#include "windows/popups.h"

#include <algorithm>

#include "screen/cursor.h"
#include "screen/pages.h"
#include "screen/screen.h"
#include "screen/view.h"
#include "system/detection.h"
#include "system/utilities.h"

namespace tamsel {

std::array<std::unique_ptr<PopupRecord>, PopupStackSize> PopupStack;
uint8_t PopupCount = 0;

namespace {

// Opens refused while no popup was open.
uint16_t RefusedAtBottom = 0;

// Popups are drawn straight into the video memory: neither a saved page nor
// a window may be the target.
bool ScreenIsTarget() { return IsScreenPage() && Target.kind == TargetKind::Page; }

// Shifts the span [low, high] into 1..limit keeping its length where it fits,
// then cuts what still sticks out.
void ShiftInto(int& low, int& high, int limit) {
  if (low < 1) {
    const int shift = 1 - low;
    low += shift;
    high += shift;
  } else if (high > limit) {
    const int excess = high - limit;
    low -= excess;
    high -= excess;
  }
  low = std::max(low, 1);
  high = std::min(high, limit);
}

uint16_t& RefusalsHere() {
  return PopupCount == 0 ? RefusedAtBottom : PopupStack[PopupCount - 1]->refusedAbove;
}

uint8_t DrawCoordinate(int16_t value) { return static_cast<uint8_t>(std::clamp<int>(value, 0, 255)); }

// Tells the view whether an open popup reaches the status row, so that a
// display one row short keeps that row in sight while it is open.
void TellView() {
  bool reach = false;
  for (int i = 0; i < PopupCount; ++i) reach = reach || PopupStack[i]->atStatusRow;
  ClaimStatusRow(status_claim::Popups, reach);
}

}  // namespace

void PopupsInit() {
  for (std::unique_ptr<PopupRecord>& entry : PopupStack) entry.reset();
  PopupCount = 0;
  RefusedAtBottom = 0;
  TellView();
}

void OpenPopup(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t attr, BoxStyle style) {
  if (!ScreenIsTarget()) return;

  // The area is every cell the box writes, shifted into the screen, and the
  // shadow beside and below it.
  int16_t frameLeft = x1, frameTop = y1, frameRight = x2, frameBottom = y2;
  GrowForFrame(frameLeft, frameTop, frameRight, frameBottom, style);
  int left = frameLeft, top = frameTop, right = frameRight, bottom = frameBottom;
  ShiftInto(left, right, ScreenColumns);
  ShiftInto(top, bottom, ScreenRows);
  int16_t l = static_cast<int16_t>(left), t = static_cast<int16_t>(top);
  int16_t r = static_cast<int16_t>(right), b = static_cast<int16_t>(bottom);
  GrowForShadow(l, t, r, b);

  const bool fits = r >= l && b >= t;
  const int64_t bytes = fits ? int64_t{r - l + 1} * (b - t + 1) * 2 : 0;
  if (!fits || PopupCount >= PopupStackSize ||
      MaxAvailLessReserve() < bytes + static_cast<int64_t>(sizeof(PopupRecord))) {
    ++RefusalsHere();
    return;
  }

  auto record = std::make_unique<PopupRecord>();
  record->x1 = static_cast<uint8_t>(l);
  record->y1 = static_cast<uint8_t>(t);
  record->x2 = static_cast<uint8_t>(r);
  record->y2 = static_cast<uint8_t>(b);
  record->savedCells.resize(static_cast<size_t>(bytes));
  SaveArea(record->x1, record->y1, record->x2, record->y2, record->savedCells.data());
  GetCursor(record->cursorColumn, record->cursorRow, record->cursorStart, record->cursorEnd);
  record->atStatusRow = bottom >= ScreenRows;
  PopupStack[PopupCount++] = std::move(record);
  TellView();

  DrawBox(DrawCoordinate(x1), DrawCoordinate(y1), DrawCoordinate(x2), DrawCoordinate(y2), attr,
          style);
  DrawShadow(x1, y1, x2, y2);
}

void ClosePopup() {
  if (!ScreenIsTarget()) return;
  uint16_t& refused = RefusalsHere();
  if (refused > 0) {
    --refused;
    return;
  }
  if (PopupCount == 0) return;

  std::unique_ptr<PopupRecord> record = std::move(PopupStack[PopupCount - 1]);
  --PopupCount;
  RestoreArea(record->x1, record->y1, record->x2, record->y2, record->savedCells.data());
  TellView();
  PlaceCursor(record->cursorColumn, record->cursorRow);
  SetCursorShape(record->cursorStart, record->cursorEnd);
}

}  // namespace tamsel
