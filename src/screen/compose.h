// Composition of the visible screen from the saved background and the stacked
// windows, through an off-screen work buffer, each window with a shadow.
#pragma once

#include <cstdint>

#include "screen/window_record.h"

namespace tamsel {

inline constexpr int ComposeRows = 25;

// Shadow direction bits.
inline constexpr uint8_t ShadowRight = 1u << 0;
inline constexpr uint8_t ShadowDown = 1u << 1;
inline constexpr uint8_t ShadowNone = 1u << 2;

// Module state. The window module sets the list head (bottom window first)
// and the background (80 x 25 cells) when the first window opens and clears
// them when the last one closes.
extern WindowRecord* ComposeList;
extern const uint8_t* ComposeBackground;
extern uint8_t* ComposeWork;  // the off-screen work buffer
extern uint8_t ShadowDirection;
extern bool Composed;

// Sets the work buffer, shadow direction and an empty list (screen start-up).
void ComposeInit();
void ComposeScreen(bool show);
void RefreshScreen();
void RefreshTop();
void ComposeWindow(const WindowRecord& node);

}  // namespace tamsel
