/*
 * Gives the text screen a mouse measured in 1-based character cells, on top of a driver that works
 * in virtual pixels, eight to a cell. MouseInit clears MousePresent, MouseButtons and
 * MouseVisible, and sets the first two only when the driver answers its reset. Every other
 * function checks MousePresent first; without a mouse it does nothing, or reports no buttons at
 * cell 1,1. ShowMouse keeps MouseVisible up to date, which MouseInArea needs.
 */
#include "keyboard/mouse.h"

#include "system/platform.h"

namespace tamsel {

bool MousePresent = false;
uint8_t MouseButtons = 0;
bool MouseVisible = false;

namespace {

// The reset status that counts as a driver present; any other status leaves the mouse off.
constexpr uint16_t DriverAnswered = 0xFFFF;
// Pause between two readings of the buttons while waiting for their release.
constexpr uint16_t ReleasePollMs = 10;

// The virtual pixel of a 1-based cell: eight pixels to a cell, one to the
// left of and above its lower right corner. Cells left of or above the
// screen go to pixel 0.
uint16_t PixelOfCell(int16_t cell) {
  // Example: cell 1 gives pixel 7 and cell 3 gives 23, while cell 0 or below gives -1 or less and
  // is held at 0.
  const int32_t pixel = int32_t{cell} * 8 - 1;
  return pixel < 0 ? 0 : static_cast<uint16_t>(pixel);
}

// Example: pixels 0 to 7 are cell 1 and pixel 23 is cell 3, so a cell turned into a pixel and back
// is the same cell.
uint8_t CellOfPixel(uint16_t pixel) { return static_cast<uint8_t>(pixel / 8 + 1); }

}  // namespace

void MouseInit() {
  MousePresent = false;
  MouseButtons = 0;
  MouseVisible = false;
  if (!Sys().MouseDriverInstalled()) return;
  const MouseResetResult answer = Sys().MouseReset();
  if (answer.status != DriverAnswered) return;
  MousePresent = true;
  MouseButtons = static_cast<uint8_t>(answer.buttons);
}

void ShowMouse(bool shown) {
  if (!MousePresent) return;
  if (shown) {
    Sys().MouseShowPointer();
  } else {
    Sys().MouseHidePointer();
  }
  MouseVisible = shown;
}

void MoveMouse(int16_t column, int16_t row) {
  if (!MousePresent) return;
  Sys().MouseSetPosition(PixelOfCell(column), PixelOfCell(row));
}

void SetMouseWindow(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  if (!MousePresent) return;
  Sys().MouseSetHorizontalLimits(PixelOfCell(left), PixelOfCell(right));
  Sys().MouseSetVerticalLimits(PixelOfCell(top), PixelOfCell(bottom));
}

void ReadMouse(bool& left, bool& middle, bool& right, uint8_t& column, uint8_t& row) {
  if (!MousePresent) {
    left = middle = right = false;
    column = 1;
    row = 1;
    return;
  }
  const MouseState state = Sys().MouseReadState();
  left = (state.buttons & button::Left) != 0;
  right = (state.buttons & button::Right) != 0;
  middle = (state.buttons & button::Middle) != 0;
  column = CellOfPixel(state.x);
  row = CellOfPixel(state.y);
}

bool MouseInArea(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
  // A hidden pointer counts as outside any area.
  if (!MousePresent || !MouseVisible) return false;
  bool leftDown = false, middleDown = false, rightDown = false;
  uint8_t column = 0, row = 0;
  ReadMouse(leftDown, middleDown, rightDown, column, row);
  return column >= left && column <= right && row >= top && row <= bottom;
}

void WaitMouseRelease() {
  if (!MousePresent) return;
  bool left = false, middle = false, right = false;
  uint8_t column = 0, row = 0;
  ReadMouse(left, middle, right, column, row);
  // Polls every 10 ms with no time limit, so it returns only once all buttons are up.
  while (left || middle || right) {
    Sys().WaitForInput(ReleasePollMs);
    ReadMouse(left, middle, right, column, row);
  }
  Sys().MouseReleaseData(0);
  Sys().MouseReleaseData(1);
  // A third button's data is released only when the reset reported more than two buttons.
  if (MouseButtons > 2) Sys().MouseReleaseData(2);
}

}  // namespace tamsel
