// The view of a display one row short of the screen. A terminal of 24 rows
// shows 24 of the screen's 25: normally rows 1 to 24, since row 25 is the
// status row, and rows 2 to 25 while anything that matters reaches row 25:
// a window of the composition, a popup box or a menu drawn straight onto
// the screen, or a message that the program puts on the status row. The
// screen module decides and tells the platform; the windows are read from
// the composition, the others say so themselves.
#pragma once

#include <cstdint>

#include "system/platform.h"

namespace tamsel {

// What can ask for the status row to be in sight, each for itself.
namespace status_claim {
inline constexpr uint8_t Message = 1u << 0;  // the program's message on the status row
inline constexpr uint8_t Popups = 1u << 1;   // an open popup box reaches the status row
inline constexpr uint8_t Menu = 1u << 2;     // a menu drawn straight on the screen runs there
}  // namespace status_claim

// Shows the screen's first rows, nothing claimed (screen start-up).
void ViewInit();
// Asks that the status row (the screen's last) stay in sight, for as long
// as it carries a message, or lets it go again.
void KeepStatusRowInSight(bool keep);
// One of the claimants above asks for the status row, or lets it go.
void ClaimStatusRow(uint8_t claimant, bool claim);
// Tells the platform which part of the screen to show, from the windows in
// the composition and the claims. Called whenever either changes.
void UpdateView();

}  // namespace tamsel
