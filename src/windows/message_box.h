// Message boxes: a centred window with a title, lines of marked-up text and a
// bar of one to three push buttons, chosen with Enter, a hot key or the mouse.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "keyboard/keys.h"
#include "screen/boxes.h"

namespace tamsel {

struct ItemList;

// A push button of a message box: a marked-up caption and its hot key.
struct StandardButton {
  std::string caption;
  KeyCode hotKey = 0;
};

// The widest line of text a message box shows on the screen: a longer
// line is cut.
inline constexpr int MessageBoxTextWidth = 71;

// Frame style of the message-box windows; 7 at start-up.
extern BoxStyle DialogFrameStyle;
extern StandardButton OkButton;   // "   ~O~K   ", Alt-O
extern StandardButton YesButton;  // "   ~Y~es   ", Alt-Y
extern StandardButton NoButton;   // "   ~N~o   ", Alt-N

// Sets the frame style and the standard buttons; run by the window module's
// start-up.
void MessageBoxInit();

// Shows the box and waits. The result is the chosen button (1 to 3),
// escapeResult after Esc (Esc is ignored when escapeResult is 0), or 0 when
// timeOut milliseconds (0: none) ran out before the first key. With fromText
// false the lines are the items of `list`. A box whose window cannot be
// opened draws nothing and gives escapeResult at once, or 1 when Esc is
// ignored.
uint8_t RunMessageBox(bool fromText, const ItemList* list, std::string_view title,
                      std::string_view text, std::string_view caption1,
                      std::string_view caption2, std::string_view caption3, KeyCode hotKey1,
                      KeyCode hotKey2, KeyCode hotKey3, int16_t defaultButton, int32_t timeOut,
                      uint8_t escapeResult);

// A box with the caller's buttons; Esc does not answer.
uint8_t MessageBox(std::string_view title, std::string_view text, std::string_view caption1,
                   std::string_view caption2, std::string_view caption3, KeyCode hotKey1,
                   KeyCode hotKey2, KeyCode hotKey3, int16_t defaultButton, int32_t timeOut);
// A box with one OK button; Esc answers like OK.
void MessageBoxOk(std::string_view title, std::string_view text);
// 1 for Yes, 2 for No; Esc answers No.
uint8_t AskYesNo(std::string_view title, std::string_view text);

}  // namespace tamsel
