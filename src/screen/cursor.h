// The text cursor of the output target, and blink control.
#pragma once

#include <cstdint>

namespace tamsel {

void GetCursor(uint8_t& column, uint8_t& row, uint8_t& start, uint8_t& end);
void SetCursorPos(uint8_t column, uint8_t row);
uint8_t CursorCol();
uint8_t CursorRow();
void PlaceCursor(uint8_t column, uint8_t row);
void SetCursorShape(uint8_t start, uint8_t end);
uint16_t CharHeight();
void ShowCursor();
void HideCursor();
// True: attribute bit 7 blinks; false: it selects bright backgrounds.
void SetBlink(bool flag);

}  // namespace tamsel
