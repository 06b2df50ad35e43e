// Pick menus: a framed box with up to two heading lines and up to 30 items in
// one or more columns, one of them under a highlight bar, chosen with hot
// keys, the cursor keys and the mouse.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "keyboard/keys.h"

namespace tamsel {

inline constexpr int MenuItemLimit = 30;
inline constexpr size_t MenuTextLimit = 40;

// Hot-key schemes of MenuRecord::Numbering.
namespace numbering {
inline constexpr uint8_t None = 0;
inline constexpr uint8_t Digits = 1;
inline constexpr uint8_t Letters = 2;
inline constexpr uint8_t FunctionKeys = 3;
inline constexpr uint8_t FirstCapital = 4;
}  // namespace numbering

// Results of RunMenu besides the codes set by the callbacks.
inline constexpr uint16_t MenuChosen = 0;
inline constexpr uint16_t MenuEscaped = 1;

// Sees every key first. Setting key to 0 and code to a value ends the menu
// with that value as its result.
using MenuKeyFilter = void (*)(KeyCode& key, int16_t choice, uint16_t& code);
// Runs before the first key and after every key; a code other than 0 ends
// the menu with that value as its result.
using MenuAfterKey = void (*)(int16_t choice, uint16_t& code);

void NoMenuKeyFilter(KeyCode& key, int16_t choice, uint16_t& code);
void NoMenuAfterKey(int16_t choice, uint16_t& code);

// Frame styles of a menu: none; box styles 1 to 4; a half-block top row
// and a line under the headings; and box styles 1 to 4 again as 6 to 9, with
// a wider margin and a shadow.
namespace menu_frame {
inline constexpr uint8_t None = 0;
inline constexpr uint8_t LastBoxed = 4;
inline constexpr uint8_t HalfBlock = 5;
// Styles above HalfBlock draw the box style this much lower.
inline constexpr uint8_t ShadowedOffset = 5;
inline constexpr uint8_t Last = 9;
}  // namespace menu_frame

struct MenuRecord {
  std::string Title;     // first heading line, up to 40 characters
  std::string Subtitle;  // second heading line, up to 40 characters
  // Items[i - 1] is item i, up to 40 characters each. "~" toggles the
  // highlight; a leading "-" makes the item unselectable; a leading "!"
  // draws it in the note colour.
  std::array<std::string, MenuItemLimit> Items;
  int16_t ItemCount = 0;
  uint8_t PicksPerLine = 1;  // columns
  uint8_t Numbering = numbering::Digits;
  uint8_t Left = 0;  // 0 centres the box
  uint8_t Top = 0;   // 0 centres the box
  uint8_t FrameStyle = menu_frame::HalfBlock;
  uint8_t HotBarColour = 0;  // "~" text in the bar, and the bar markers
  uint8_t BarColour = 0;     // plain text in the bar
  uint8_t HotColour = 0;     // "~" text of the other items, and the headings
  uint8_t TextColour = 0;    // plain text of the other items, and the fill
  uint8_t FrameColour = 0;
  uint8_t Margin = 5;        // blank columns between frame and items, each side
  bool EscCancels = true;    // false: Esc moves the bar to the last item
  MenuKeyFilter KeyFilter = NoMenuKeyFilter;
  MenuAfterKey AfterKey = NoMenuAfterKey;
};

// The two one-character markers either side of the bar: spaces on a colour
// display, pointing triangles on a monochrome one. Set by MenusInit.
extern std::string LeftBarMarker;
extern std::string RightBarMarker;

void MenusInit();

// Title, subtitle, item 1 and the counters and colours back to their
// defaults; items 2 to 30 stay as they are.
void ResetMenu(MenuRecord& menu);

// Prepares, draws and runs the menu on its own copy of the record. With
// inWindow the menu opens a popup box and the screen is as before once it
// returns; otherwise it stays drawn. choice: in, the item to highlight first;
// out, the item under the bar. result: MenuChosen, MenuEscaped or the code a
// callback set.
void RunMenu(MenuRecord menu, bool inWindow, int16_t& choice, uint16_t& result);

}  // namespace tamsel
