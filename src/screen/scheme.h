// The colour scheme: one table of screen attributes indexed by role.
#pragma once

#include <array>
#include <cstdint>

namespace tamsel {

inline constexpr int SchemeSize = 135;
using SchemeTable = std::array<uint8_t, SchemeSize>;

// The entries of ColourScheme that the program reads, by the role they colour.
namespace scheme {
// The progress bar: its filled part, its empty part and the percentage.
inline constexpr uint8_t BarFilled = 1;
inline constexpr uint8_t BarEmpty = 2;
inline constexpr uint8_t BarPercent = 3;
// Copied into the colour slots of the same numbers of every new window.
inline constexpr uint8_t FirstWindowColour = 4;
inline constexpr uint8_t LastWindowColour = 14;
// The prompt window of a keyboard move: frame and text, and its hot keys.
inline constexpr uint8_t MovePrompt = 12;
inline constexpr uint8_t MovePromptHot = 13;
// Message boxes: frame, the second edge of the frame, title, text and
// "~"-highlighted text.
inline constexpr uint8_t DialogFrame = 15;
inline constexpr uint8_t DialogFrameEdge = 16;
inline constexpr uint8_t DialogTitle = 17;
inline constexpr uint8_t DialogText = 19;
inline constexpr uint8_t DialogHighlight = 20;
// Buttons of a message box: caption and hot-key letter of a button that is
// not selected, and of the selected or pressed one.
inline constexpr uint8_t Button = 26;
inline constexpr uint8_t ButtonHotKey = 27;
inline constexpr uint8_t FocusedButton = 28;
inline constexpr uint8_t FocusedHotKey = 29;
// Menus: highlighted and plain text inside the selection bar, highlighted
// and plain text of the other items, note items and the frame.
inline constexpr uint8_t MenuHotBar = 118;
inline constexpr uint8_t MenuBar = 119;
inline constexpr uint8_t MenuHot = 120;
inline constexpr uint8_t MenuText = 121;
inline constexpr uint8_t MenuNote = 122;
inline constexpr uint8_t MenuFrame = 123;
}  // namespace scheme

extern SchemeTable ColourScheme;
extern bool SchemeMono;   // the monochrome defaults were loaded last
extern bool SchemeReady;  // start-up of the module has completed

extern const SchemeTable ColourDefaults;
extern const SchemeTable MonoDefaults;

// Loads the defaults for the display (IsColour) and sets SchemeReady.
void SchemeInit();
// Stores attr at index unless the monochrome defaults are loaded and
// start-up is over.
void SetSchemeEntry(uint8_t index, uint8_t attr);
// back * 16 + fore; an argument above 15 is taken as an attribute and
// replaced by its background (back) or foreground (fore) colour.
uint8_t MakeAttr(uint8_t fore, uint8_t back);
uint8_t ForeOf(uint8_t attr);
uint8_t BackOf(uint8_t attr);

}  // namespace tamsel
