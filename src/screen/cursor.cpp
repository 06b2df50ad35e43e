/*
 * Keeps the text cursor of the current output target, which is a window record, the visible screen
 * (page 0) or a saved page record. Each public call checks these cases in that order and either
 * stores column, row and scan-line shape in the record or drives the BIOS cursor through Sys(); a
 * window shown on the screen does both. Positions are 1-based here and 0-based at the BIOS, so
 * reads add 1 and moves subtract 1. The target and CurrentPage must be selected before these
 * calls, since every one reads them.
 */
#include "screen/cursor.h"

#include "screen/screen.h"
#include "system/detection.h"
#include "system/platform.h"

namespace tamsel {

namespace {

// The BIOS shape that turns the hardware cursor off.
constexpr uint8_t CursorOffLine = 0x20;
// Scan-line numbers read back from the BIOS keep only their low four bits.
constexpr uint8_t ScanLineMask = 0x0F;
// All cursor positioning addresses display page 0.
constexpr uint8_t DisplayPage = 0;

// A window target without a window pointer falls through to the page cases.
bool WindowTarget() { return Target.kind == TargetKind::Window && Target.window != nullptr; }

// SelectPage sets onScreen only for page 0, so any other page is served from its record.
bool ScreenTarget() { return Target.kind == TargetKind::Page && Target.onScreen; }

// The record of the page that is the output target, null when there is none.
VirtualPage* TargetPage() {
  // Without Target.page the record of CurrentPage is used, which is null for an empty slot.
  if (Target.page != nullptr) return Target.page;
  return PageSlots[CurrentPage].get();
}

// Moves the hardware cursor to a 1-based screen position.
void MoveHardwareCursor(int column, int row) {
  Sys().SetCursorPosition(DisplayPage, static_cast<uint8_t>(row - 1),
                          static_cast<uint8_t>(column - 1));
}

void SetHardwareShape(uint8_t start, uint8_t end) {
  if (start == 0 && end == 0) {
    Sys().SetCursorShape(CursorOffLine, CursorOffLine);
  } else {
    Sys().SetCursorShape(start, end);
  }
}

bool OnScreen(int column, int row) {
  return column >= 1 && column <= ScreenColumns && row >= 1 && row <= ScreenRows;
}

// The screen position of a cell of a window given relative to the window
// (relative to its inner rectangle in window mode). Computed in int: the
// window's screen column and row may be 0 or negative.
void WindowCellOnScreen(const WindowRecord& window, uint8_t column, uint8_t row, int& screenColumn,
                        int& screenRow) {
  // A window at screen column 10, row 5 puts cell (3, 2) at (12, 6); in window mode with inner
  // left 2 and inner top 2 it goes to (13, 7).
  screenColumn = window.screenColumn + column - 1;
  screenRow = window.screenRow + row - 1;
  if (window.WindowMode()) {
    screenColumn += window.innerLeft - 1;
    screenRow += window.innerTop - 1;
  }
}

}  // namespace

// Chooses the screen by IsScreenPage rather than Target.onScreen, and there returns the absolute
// cursor of the active display page, with no window-mode offset.
void GetCursor(uint8_t& column, uint8_t& row, uint8_t& start, uint8_t& end) {
  if (WindowTarget()) {
    const WindowRecord& window = *Target.window;
    column = window.cursorColumn;
    row = window.cursorRow;
    start = window.cursorStart;
    end = window.cursorEnd;
  } else if (IsScreenPage()) {
    const VideoState state = Sys().ReadVideoState();
    const BiosCursor cursor = Sys().ReadCursor(state.activePage);
    column = static_cast<uint8_t>(cursor.column + 1);
    row = static_cast<uint8_t>(cursor.row + 1);
    // The mask keeps scan lines in 0..15, so the off shape 0x20 reads back as 0, 0, the same as a
    // stored hidden cursor.
    start = cursor.startLine & ScanLineMask;
    end = cursor.endLine & ScanLineMask;
  } else if (const VirtualPage* page = TargetPage()) {
    column = page->cursorColumn;
    row = page->cursorRow;
    start = page->cursorStart;
    end = page->cursorEnd;
  } else {
    // No record at all: top-left corner and the hidden shape.
    column = row = 1;
    start = end = 0;
  }
}

void SetCursorPos(uint8_t column, uint8_t row) {
  if (WindowTarget()) {
    WindowRecord& window = *Target.window;
    window.cursorColumn = column;
    window.cursorRow = row;
    // A window not shown on the screen only keeps the position in its record.
    if (!Target.onScreen) return;
    int screenColumn = 0, screenRow = 0;
    WindowCellOnScreen(window, column, row, screenColumn, screenRow);
    if (OnScreen(screenColumn, screenRow)) {
      MoveHardwareCursor(screenColumn, screenRow);
    } else {
      // For a cell off the screen the hardware cursor is switched off rather than moved; turning
      // it on again needs a later shape call.
      Sys().SetCursorShape(CursorOffLine, CursorOffLine);
    }
  } else if (ScreenTarget()) {
    int screenColumn = column;
    int screenRow = row;
    // Column 3 in a window starting at column 5 goes to screen column 7.
    if (Target.windowMode) {
      screenColumn += Target.windowLeft - 1;
      screenRow += Target.windowTop - 1;
    }
    MoveHardwareCursor(screenColumn, screenRow);
  } else if (VirtualPage* page = TargetPage()) {
    page->cursorColumn = column;
    page->cursorRow = row;
  }
}

uint8_t CursorCol() {
  if (WindowTarget()) return Target.window->cursorColumn;
  if (ScreenTarget()) {
    // Reverses SetCursorPos: BIOS column 14 is screen column 15, which with windowLeft 5 gives
    // window column 11.
    int column = Sys().ReadCursor(DisplayPage).column + 1;
    if (Target.windowMode) column -= Target.windowLeft - 1;
    return static_cast<uint8_t>(column);
  }
  const VirtualPage* page = TargetPage();
  return page ? page->cursorColumn : 1;
}

uint8_t CursorRow() {
  if (WindowTarget()) return Target.window->cursorRow;
  if (ScreenTarget()) {
    int row = Sys().ReadCursor(DisplayPage).row + 1;
    if (Target.windowMode) row -= Target.windowTop - 1;
    return static_cast<uint8_t>(row);
  }
  const VirtualPage* page = TargetPage();
  return page ? page->cursorRow : 1;
}

// Goes by CurrentPage and ignores Target and window mode, so positions are absolute; RestorePage
// calls it after selecting the screen.
void PlaceCursor(uint8_t column, uint8_t row) {
  if (IsScreenPage()) {
    MoveHardwareCursor(column, row);
  } else if (VirtualPage* page = PageSlots[CurrentPage].get()) {
    page->cursorColumn = column;
    page->cursorRow = row;
  }
}

void SetCursorShape(uint8_t start, uint8_t end) {
  if (WindowTarget()) {
    WindowRecord& window = *Target.window;
    window.cursorStart = start;
    window.cursorEnd = end;
    if (!Target.onScreen) return;
    // A window's cursor that lies off the screen leaves the hardware alone.
    int screenColumn = 0, screenRow = 0;
    WindowCellOnScreen(window, window.cursorColumn, window.cursorRow, screenColumn, screenRow);
    if (OnScreen(screenColumn, screenRow)) SetHardwareShape(start, end);
  } else if (ScreenTarget()) {
    SetHardwareShape(start, end);
  } else if (VirtualPage* page = TargetPage()) {
    page->cursorStart = start;
    page->cursorEnd = end;
  }
}

// On the screen MDA gives 14, CGA and colour EGA give 8, and other displays report their height
// through Sys(); off the screen MDA gives 14 and everything else 8.
uint16_t CharHeight() {
  if (IsScreenPage()) {
    switch (DisplayType) {
      case display::Mda:
        return 14;
      case display::Cga:
      case display::EgaColour:
        return 8;
      default:
        return Sys().CharacterHeight();
    }
  }
  return DisplayType == display::Mda ? 14 : 8;
}

// The cursor takes the two scan lines above the cell's last line: height 14 gives 11 to 12, height
// 8 gives 5 to 6.
void ShowCursor() {
  const int height = CharHeight();
  SetCursorShape(static_cast<uint8_t>(height - 3), static_cast<uint8_t>(height - 2));
}

// Stored as 0, 0 in records and sent to the BIOS as the off shape by SetHardwareShape.
void HideCursor() { SetCursorShape(0, 0); }

void SetBlink(bool flag) { Sys().SelectBlink(flag); }

}  // namespace tamsel
