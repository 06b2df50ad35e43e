/*
 * Moves the topmost window with the keyboard, through a small centred prompt window opened above
 * it, or by dragging it with the mouse, and turns screen cells into positions inside a window's
 * inner rectangle. IsWindowEvent only decides whether a key concerns the current window.
 * HandleWindowEvent then starts MoveWindow from the window's own corner for the move key, or from
 * the pressed cell for a left press on the top row. MoveWindow loops, turning arrow keys or
 * pointer movement into steps, and takes a step only when MoveAllowed accepts the new corner. It
 * recomposes the screen after every non-zero step. MoveWindowInit puts the move key and both
 * prompt texts back to their start-up values and caps the texts' lengths.
 */
#include "windows/move_window.h"

#include <algorithm>
#include <limits>

#include "keyboard/mouse.h"
#include "screen/compose.h"
#include "screen/cursor.h"
#include "screen/scheme.h"
#include "screen/screen.h"
#include "system/detection.h"
#include "system/platform.h"
#include "system/utilities.h"
#include "text/strings.h"
#include "windows/window_stack.h"

namespace tamsel {

KeyCode WindowMoveKey = KeyCtrlF5;
std::string MovePromptLine1 = "Move window using arrow keys";
std::string MovePromptLine2 = "Press ~Enter~ when done";

namespace {

// These are the longest prompt texts MoveWindowInit keeps. The prompt window is four columns wider
// than the first line, so a 40-character line gives a 44-column prompt.
constexpr size_t PromptLine1Length = 40;
constexpr size_t PromptLine2Length = 30;
constexpr BoxStyle PromptStyle = box::SingleAlt;
// A drag reads the mouse this often while the button stays down.
constexpr uint16_t DragPollMs = 10;

// The move keeps at least one column and one row of the window inside its
// bounds, and the position within the record's signed 8-bit range.
bool MoveAllowed(const WindowRecord& window, int column, int row) {
  // Positions outside -128..127 are refused first, since the record keeps them as int8_t and the
  // casts in MoveWindow would wrap.
  constexpr int least = std::numeric_limits<int8_t>::min();
  constexpr int most = std::numeric_limits<int8_t>::max();
  if (column < least || column > most || row < least || row > most) return false;
  // For a window 10 wide with minColumn 1, any column from -8 up to maxColumn passes: at -8 its
  // last column lands on column 1.
  return column + window.width - 1 >= window.minColumn && column <= window.maxColumn &&
         row + window.height - 1 >= window.minRow && row <= window.maxRow;
}

// Opens and shows the prompt of a keyboard move; 0 when it cannot be opened.
WindowHandle OpenMovePrompt() {
  // The prompt is sized from the first line only. w is that line's length plus 2, and the window
  // spans w + 2 columns and 4 rows, so the 28-character default line gives w = 30 and a window 32
  // wide.
  const int w = static_cast<int>(MovePromptLine1.size()) + 2;
  const int x1 = (TextColumns - w) / 2;
  const int y1 = (ScreenRows - 3) / 2;
  const WindowHandle prompt = OpenWindow(static_cast<int16_t>(x1), static_cast<int16_t>(y1),
                                         static_cast<int16_t>(x1 + w + 1),
                                         static_cast<int16_t>(y1 + 3), PromptStyle);
  if (prompt == 0) return 0;
  // Frame, spare and interior colours all come from one scheme entry, so the box is a single
  // colour apart from the hot text of the second line.
  for (uint8_t slot : {FrameSlot, SpareSlot, InteriorSlot}) {
    SetWindowColour(prompt, slot, ColourScheme[scheme::MovePrompt]);
  }
  PaintWindow(prompt);
  TargetWindow(prompt);
  WriteCentred(1, KeepAttribute, MovePromptLine1);
  // Centring counts only the characters that show, since the marks are taken off the length. A
  // second line showing 21 characters with w = 30 starts at column (30 - 21) / 2 + 1 = 5, and the
  // column never drops below 1.
  const int visible =
      static_cast<int>(MovePromptLine2.size()) - CountChar(HighlightMark, MovePromptLine2);
  const int column = std::max((w - visible) / 2 + 1, 1);
  WriteMarked(static_cast<uint8_t>(column), 2, ColourScheme[scheme::MovePromptHot],
              ColourScheme[scheme::MovePrompt], MovePromptLine2);
  RefreshScreen();
  // The cursor waits in the middle of the second row while the keys are read.
  SetCursorPos(static_cast<uint8_t>(w / 2), 2);
  return prompt;
}

}  // namespace

// Runs at start-up to restore the defaults. The resizes below only ever shorten a text, never pad
// it.
void MoveWindowInit() {
  WindowMoveKey = KeyCtrlF5;
  MovePromptLine1 = "Move window using arrow keys";
  MovePromptLine2 = "Press ~Enter~ when done";
  MovePromptLine1.resize(std::min(MovePromptLine1.size(), PromptLine1Length));
  MovePromptLine2.resize(std::min(MovePromptLine2.size(), PromptLine2Length));
}

// Only tests, never moves. A left click anywhere on the frame ring counts, though
// HandleWindowEvent starts a drag only from the top row, and the move key counts only for a
// movable window.
bool IsWindowEvent(KeyCode key, uint8_t column, uint8_t row) {
  const WindowRecord* window = CurrentWindow;
  if (window == nullptr) return false;
  if (key == WindowMoveKey && (window->flags & WindowMovable) != 0) return true;
  if (key == MouseLeftKey || key == MouseLeftDouble) {
    return OnRectBorder(column, row, window->screenColumn, window->screenRow, window->width,
                        window->height);
  }
  return false;
}

void HandleWindowEvent(KeyCode& key, uint8_t& column, uint8_t& row) {
  WindowRecord* window = CurrentWindow;
  // A frame click on a window that is not movable passes IsWindowEvent but leaves key unchanged
  // here.
  if (window == nullptr || (window->flags & WindowMovable) == 0) return;
  const int8_t oldColumn = window->screenColumn;
  const int8_t oldRow = window->screenRow;
  if (key == WindowMoveKey) {
    // The keyboard move starts from the window's own corner; a start cell matters only for a drag.
    MoveWindow(false, static_cast<uint8_t>(oldColumn), static_cast<uint8_t>(oldRow));
  } else if (key == MouseLeftKey && row == oldRow && column >= oldColumn &&
             column <= oldColumn + window->width - 1) {
    // A drag starts only from a single left press within the window's width on its top row. The
    // pressed cell becomes the reference that the pointer's later positions are measured from.
    MoveWindow(true, column, row);
  } else {
    return;
  }
  // An Enter or Esc with no arrow step, or a drag that ends where it began, leaves key as it was.
  if (window->screenColumn != oldColumn || window->screenRow != oldRow) key = KeyWindowMoved;
}

void MoveWindow(bool byMouse, uint8_t column, uint8_t row) {
  // The window to move is picked before the prompt opens. The prompt becomes the new top, so it is
  // never the one moved.
  WindowRecord* moved = TopWindow();
  if (moved == nullptr) return;
  const WindowHandle handle = moved->handle;
  WindowHandle prompt = 0;
  if (byMouse) {
    SetMouseWindow(1, 1, TextColumns, ScreenRows);
  } else {
    prompt = OpenMovePrompt();
  }

  uint8_t cursorColumn = 1, cursorRow = 1, cursorStart = 0, cursorEnd = 0;
  // Only the shape read here is used later, to put the cursor shape back after each drag step.
  GetCursor(cursorColumn, cursorRow, cursorStart, cursorEnd);

  int previousColumn = column;
  int previousRow = row;
  for (bool first = true;; first = false) {
    int dx = 0;
    int dy = 0;
    bool done = false;
    if (byMouse) {
      // The first pass reads the mouse at once; every later pass first calls WaitForInput with
      // DragPollMs.
      if (!first) Sys().WaitForInput(DragPollMs);
      ShowMouse(true);
      bool left = false, middle = false, right = false;
      uint8_t pointerColumn = 0, pointerRow = 0;
      ReadMouse(left, middle, right, pointerColumn, pointerRow);
      // Each step is the pointer's movement since the last read: from column 20 to 23 gives dx =
      // 3. The reference follows the pointer even when MoveAllowed refuses the step, so a refused
      // step is dropped, not made up later.
      dx = pointerColumn - previousColumn;
      dy = pointerRow - previousRow;
      previousColumn = pointerColumn;
      previousRow = pointerRow;
      // Letting go of the left button ends the drag, after the step read with it has been applied.
      done = !left;
    } else {
      GetKey();
      // A held mouse button repeats its code on every read; the move goes
      // on with the keys once it is let go.
      if (IsMouseKey(LastKey)) {
        WaitMouseRelease();
      }
      if (LastKey == KeyRight) dx = 1;
      if (LastKey == KeyLeft) dx = -1;
      if (LastKey == KeyDown) dy = 1;
      if (LastKey == KeyUp) dy = -1;
      // Esc ends the move just as Enter does, and the window keeps the position it has reached.
      done = LastKey == KeyEnter || LastKey == KeyEsc;
    }

    // The window may have been closed by a key hook meanwhile.
    WindowRecord* window = FindWindow(handle);
    // Comparing with the record picked at the start stops the loop before it touches a freed
    // record.
    if (window != moved) break;
    const int newColumn = window->screenColumn + dx;
    const int newRow = window->screenRow + dy;
    // A step is taken whole or not at all, so a three-column drag that would leave the bounds
    // moves nothing.
    if (MoveAllowed(*window, newColumn, newRow)) {
      window->screenColumn = static_cast<int8_t>(newColumn);
      window->screenRow = static_cast<int8_t>(newRow);
    }
    // Only real steps recompose the screen. For a drag, the saved cursor shape and the window's
    // stored cursor position are then set again.
    if (dx != 0 || dy != 0) {
      RefreshScreen();
      if (byMouse) {
        SetCursorShape(cursorStart, cursorEnd);
        SetCursorPos(window->cursorColumn, window->cursorRow);
      }
    }
    if (done) break;
  }

  // The prompt is closed only after the loop, so every refresh during the move still shows it on
  // top.
  if (byMouse) {
    SetMouseWindow(1, 1, TextColumns, ScreenRows);
  } else if (prompt != 0) {
    CloseWindow(prompt);
  }
}

// Counts from the window's first inner column. With screenColumn 10 and innerLeft 2, screen column
// 11 gives 1, and column 10, on the frame, gives 0.
uint8_t InnerColumn(WindowHandle handle, uint8_t column) {
  const WindowRecord* window = FindWindow(handle);
  if (window == nullptr) return 0;
  const int first = window->screenColumn;
  const int last = first + window->width - 1;
  const int innerFirst = first + window->innerLeft - 1;
  if (column < first || column > last || column < innerFirst) return 0;
  return static_cast<uint8_t>(column - innerFirst + 1);
}

// Works like InnerColumn with rows and innerTop. For the TitleBar style, whose innerTop is 4, the
// window's first three rows give 0.
uint8_t InnerRow(WindowHandle handle, uint8_t row) {
  const WindowRecord* window = FindWindow(handle);
  if (window == nullptr) return 0;
  const int first = window->screenRow;
  const int last = first + window->height - 1;
  const int innerFirst = first + window->innerTop - 1;
  if (row < first || row > last || row < innerFirst) return 0;
  return static_cast<uint8_t>(row - innerFirst + 1);
}

}  // namespace tamsel
