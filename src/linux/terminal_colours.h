// How a screen attribute looks on a terminal: the 16 PC colours on the
// terminal's ANSI colours, bit 7 as blink or bright background, and the
// monochrome display's attributes as terminal video attributes.
#pragma once

#include <cstdint>

namespace tamsel {

// The ANSI colour (0 to 15) that shows PC colour `pc` (0 to 15). The PC
// orders its colours blue, green, red by bits; ANSI orders them red, green,
// blue; both put the bright colours eight places on.
int AnsiOfPcColour(int pc);

struct CellLook {
  int foreground = 7;  // ANSI colour; -1 for the terminal's default
  int background = 0;
  bool bold = false;   // the foreground shown bright through the bold attribute
  bool blink = false;
  bool reverse = false;
  bool underline = false;
  bool invisible = false;  // the character is not shown
};

// The look of an attribute on a terminal with `colours` colours (16 or
// more, or 8: the bright colours then fall to their dark counterparts, a
// bright foreground shown bold). `blink` is the blink select: bit 7 blinks
// when set, else it brightens the background.
CellLook ColourLook(uint8_t attribute, bool blink, int colours);

// The look of an attribute on a monochrome display: underline for
// foreground 1 on black, reverse for black on light grey, invisible for the
// same colour on both, bold for the intensity bit, blink for bit 7 when
// blink is selected.
CellLook MonochromeLook(uint8_t attribute, bool blink);

}  // namespace tamsel
