// The settings file WQ.INI of the parent program, the default colours, the
// two colour sets of the dialogs and the screen's background frame.
#pragma once

#include <cstdint>

namespace tamsel {

// Dialog colour modes.
inline constexpr uint8_t NormalDialogs = 1;
inline constexpr uint8_t ErrorDialogs = 2;

// Fills the settings record from the first record of WQ.INI, or with the
// defaults when the file is missing, cannot be opened or is too short; then
// sets scheme entries 1 and 2 (title colour) and 3 (highlight colour).
void LoadSettings();
// Writes the defaults for a colour or monochrome display into the record and
// sets scheme entries 1, 2 and 3.
void DefaultColours();
// Mode 1 the normal message-box colours, mode 2 the red error colours; any
// other mode sets only the entries the two share.
void SetDialogColours(uint8_t mode);
// The single-line frame over rows 2 to 24 in the background colour, then the
// normal dialog colours.
void DrawBackground();

}  // namespace tamsel
