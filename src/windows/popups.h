// Popup boxes: framed boxes with a drop shadow drawn straight onto the
// visible screen over a saved area, closed in the reverse order of opening.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "screen/boxes.h"

namespace tamsel {

struct PopupRecord {
  std::vector<uint8_t> savedCells;  // the rectangle below, row after row
  uint8_t x1 = 1, y1 = 1, x2 = 1, y2 = 1;  // on the screen, shadow included
  uint8_t cursorColumn = 1, cursorRow = 1, cursorStart = 0, cursorEnd = 0;
  // Opens refused while this popup was the innermost one; each is paired
  // with a ClosePopup that must leave this popup open.
  uint16_t refusedAbove = 0;
  // The box (its frame, not the shadow) reaches the screen's last row.
  bool atStatusRow = false;
};

inline constexpr int PopupStackSize = 10;

// Module state: entries 0 to PopupCount - 1 are in use, the last one is the
// popup opened last.
extern std::array<std::unique_ptr<PopupRecord>, PopupStackSize> PopupStack;
extern uint8_t PopupCount;

void PopupsInit();

// Saves the area under the box and its shadow, then draws both. Does nothing
// unless the visible screen is the output target. When the area cannot be
// saved (no memory, or ten popups already open) nothing is drawn and nothing
// is pushed; the paired ClosePopup then does nothing.
void OpenPopup(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t attr, BoxStyle style);
// Puts back the area saved by the most recent OpenPopup, and the cursor.
void ClosePopup();

}  // namespace tamsel
