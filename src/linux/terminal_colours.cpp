/*
 * Turns a PC text attribute byte into a terminal look: the colour nibbles are reordered into ANSI
 * colours, and bit 7 becomes blink or the background's bright bit. On fewer than 16 colours
 * brightness falls to bold, and the monochrome path uses video attributes instead.
 */
#include "linux/terminal_colours.h"

namespace tamsel {

int AnsiOfPcColour(int pc) {
  const int low = pc & 7;
  // Swaps bits 0 and 2 and keeps bit 1: PC 1 gives 4, PC 4 gives 1, PC 6 gives 3.
  const int ansi = ((low & 1) << 2) | (low & 2) | ((low & 4) >> 2);
  return ansi | (pc & 8);
}

CellLook ColourLook(uint8_t attribute, bool blink, int colours) {
  CellLook look;
  const int foreground = attribute & 0x0F;
  int background = (attribute >> 4) & 0x0F;
  if (blink) {
    look.blink = (background & 8) != 0;
    background &= 7;
  }
  look.foreground = AnsiOfPcColour(foreground);
  look.background = AnsiOfPcColour(background);
  if (colours < 16) {
    look.bold = (look.foreground & 8) != 0;
    look.foreground &= 7;
    look.background &= 7;
  }
  return look;
}

CellLook MonochromeLook(uint8_t attribute, bool blink) {
  CellLook look;
  look.foreground = -1;
  look.background = -1;
  const int foreground = attribute & 0x07;
  const int background = (attribute >> 4) & 0x07;
  look.bold = (attribute & 0x08) != 0;
  if (blink) {
    look.blink = (attribute & 0x80) != 0;
  } else if ((attribute & 0x80) != 0 && background == 0x07) {
    look.bold = true;  // a bright background on reverse video
  }
  // With the same colour on both sides the character is hidden, and on light grey it is also
  // reversed.
  if (foreground == background && (background == 0 || background == 7)) {
    look.invisible = true;
    look.reverse = background == 7;
  } else if (background == 7) {
    look.reverse = true;
  } else if (foreground == 1 && background == 0) {
    look.underline = true;
  }
  return look;
}

}  // namespace tamsel
