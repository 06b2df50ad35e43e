// Moving a window with the keyboard (Ctrl-F5 and the arrow keys) or by
// dragging its top frame row with the mouse, and screen cells turned into
// positions inside a window's inner rectangle.
#pragma once

#include <cstdint>
#include <string>

#include "keyboard/keys.h"
#include "screen/window_record.h"

namespace tamsel {

// Module state, set at start-up.
extern KeyCode WindowMoveKey;        // KeyCtrlF5
extern std::string MovePromptLine1;  // "Move window using arrow keys"
extern std::string MovePromptLine2;  // "Press ~Enter~ when done"

void MoveWindowInit();

// The key concerns the current window: its move key while it is movable, or
// a left click on its frame ring.
bool IsWindowEvent(KeyCode key, uint8_t column, uint8_t row);
// Moves the current window for its move key, or for a left press on its top
// row, and sets key to KeyWindowMoved when the window's position changed.
void HandleWindowEvent(KeyCode& key, uint8_t& column, uint8_t& row);
// Moves the topmost window interactively: with the arrow keys until Enter
// or Esc, or by mouse from the cell where the drag started until the left
// button is released.
void MoveWindow(bool byMouse, uint8_t column, uint8_t row);
// Positions inside the inner rectangle of the window (0: the topmost),
// counted from 1; 0 outside it.
uint8_t InnerColumn(WindowHandle handle, uint8_t column);
uint8_t InnerRow(WindowHandle handle, uint8_t row);

}  // namespace tamsel
