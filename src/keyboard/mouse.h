// Mouse services in text cells, over the platform's mouse driver. Every
// service does nothing when no mouse is present.
#pragma once

#include <cstdint>

namespace tamsel {

extern bool MousePresent;
extern uint8_t MouseButtons;
extern bool MouseVisible;  // as last set through ShowMouse

// Detects the driver; the pointer starts hidden.
void MouseInit();

void ShowMouse(bool shown);
void MoveMouse(int16_t column, int16_t row);
void SetMouseWindow(int16_t left, int16_t top, int16_t right, int16_t bottom);
void ReadMouse(bool& left, bool& middle, bool& right, uint8_t& column, uint8_t& row);
// The pointer is shown and its cell lies in the rectangle, bounds included.
bool MouseInArea(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
// Waits until no button is held, then clears the driver's release counters.
void WaitMouseRelease();

// Hides a shown mouse pointer for as long as it lives and shows it again
// afterwards, so that the driver never saves or restores a cell that is being
// replaced.
class PointerHidden {
 public:
  PointerHidden() : wasShown_(MouseVisible) {
    if (wasShown_) ShowMouse(false);
  }
  ~PointerHidden() {
    if (wasShown_) ShowMouse(true);
  }
  PointerHidden(const PointerHidden&) = delete;
  PointerHidden& operator=(const PointerHidden&) = delete;

 private:
  bool wasShown_;
};

}  // namespace tamsel
