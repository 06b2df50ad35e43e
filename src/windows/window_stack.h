// The window stack: rectangular text windows in front of the screen, each
// with a private cell buffer, composed onto the screen over the background
// saved when the first window opened.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "screen/boxes.h"
#include "screen/window_record.h"

namespace tamsel {

// The page that holds the screen as it was before the first window opened.
inline constexpr uint8_t BackgroundPage = 7;
// SetWindowControls mode that makes a window movable.
inline constexpr uint8_t MovableControls = 3;
// Colour slots of a window record; a new window takes the scheme entries of
// the same numbers.
inline constexpr uint8_t FirstColourSlot = 4;
inline constexpr uint8_t LastColourSlot = 14;
inline constexpr uint8_t FrameSlot = 4;
// The two attributes of a three-dimensional frame: the raised style fills in
// B and draws its dark edges in A, the sunken style the other way round.
inline constexpr uint8_t Frame3DSlotA = 5;
inline constexpr uint8_t Frame3DSlotB = 6;
inline constexpr uint8_t TitleSlot = 7;
inline constexpr uint8_t InteriorSlot = 8;
// Carried with the window; nothing draws with it.
inline constexpr uint8_t SpareSlot = 9;
// The title row of the styles without a top frame line.
inline constexpr uint8_t TitleRowSlot = 10;
inline constexpr size_t MaxTitleLength = 80;

// Module state.
extern WindowRecord* WindowList;     // the oldest window; the list ends with the topmost
extern WindowRecord* CurrentWindow;  // activated last, or the topmost after a close
extern uint16_t WindowError;         // never set by this module's own operations
// Defaults for new windows.
extern uint8_t DefaultWindowFlags;
extern int8_t DefaultMinColumn;
extern int8_t DefaultMinRow;
extern int8_t DefaultMaxColumn;
extern int8_t DefaultMaxRow;

// Closes nothing and forgets every window; sets the defaults of windows,
// message boxes and moving. Runs after the item lists at start-up.
void WindowsInit();

// The handle of a new topmost window over the screen cells (x1, y1) to
// (x2, y2), neither painted nor visible yet; 0 when memory is short, the
// rectangle is empty or too large, or no handle is left.
WindowHandle OpenWindow(int16_t x1, int16_t y1, int16_t x2, int16_t y2, BoxStyle style);
void SetWindowControls(WindowHandle handle, uint8_t mode);
void SetWindowColour(WindowHandle handle, uint8_t slot, uint8_t attr);
void SetWindowTitle(WindowHandle handle, std::string_view title);
// Makes the window the current one and paints it when it never was.
void ActivateWindow(WindowHandle handle);
// Clears the window in its interior colour and draws frame and title; the
// window is the output target afterwards.
void PaintWindow(WindowHandle handle);
void DrawWindowFrame(WindowHandle handle);
// Removes the window. The last one puts back the screen exactly as it was
// before the first opened; otherwise the screen is recomposed.
void CloseWindow(WindowHandle handle);
// Makes the window the output target of the screen module.
void TargetWindow(WindowHandle handle);
// The window with the handle; for 0 the topmost; null when there is none.
WindowRecord* FindWindow(WindowHandle handle);
WindowRecord* TopWindow();
std::string WindowErrorText(uint16_t code);

}  // namespace tamsel
