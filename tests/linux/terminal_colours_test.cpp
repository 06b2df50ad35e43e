/*
 * Tests how PC text attributes become terminal cell looks, and the code page 437 glyph table. A PC
 * colour index becomes an ANSI one by trading bits 0 and 2. ColourLook takes the foreground from
 * the low nibble and the background from bits 4 to 6. Bit 7 either blinks or brightens the
 * background, depending on the blink setting. On 8 colours, bright shades fall to dark ones, and a
 * bright foreground also turns bold. MonochromeLook gives only styles, never a colour.
 */
#include "linux/terminal_colours.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "system/cp437.h"

namespace tamsel {
namespace {

TEST(TerminalColours, PcColoursMapOntoAnsiColours) {
  // PC: black, blue, green, cyan, red, magenta, brown, light grey, then bright.
  // ANSI: black, red, green, yellow, blue, magenta, cyan, white, then bright.
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  // Bit 3 (brightness) stays where it is, so PC 9 (bright blue) has bits 0 and 3 set and becomes 8
  // + 4 = 12.
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(AnsiOfPcColour(pc), expected[pc]) << pc;
}

// One attribute byte with its blink setting and colour count, then the look it should give; name
// labels failures.
struct LookCase {
  const char* name;
  uint8_t attribute;
  bool blink;
  int colours;
  int foreground;
  int background;
  bool bold;
  bool blinking;
};

class ColourLookTest : public ::testing::TestWithParam<LookCase> {};

TEST_P(ColourLookTest, ShowsForegroundBackgroundAndBit7) {
  const LookCase& c = GetParam();
  const CellLook look = ColourLook(c.attribute, c.blink, c.colours);
  EXPECT_EQ(look.foreground, c.foreground) << c.name;
  EXPECT_EQ(look.background, c.background) << c.name;
  EXPECT_EQ(look.bold, c.bold) << c.name;
  EXPECT_EQ(look.blink, c.blinking) << c.name;
  EXPECT_FALSE(look.reverse || look.underline || look.invisible) << c.name;
}

// Trace of 0x9F with blink off: low nibble F gives 15, and background 1 plus bit 7 is PC 9, so
// ANSI 12. With 8 colours, 12 falls to 4 and 15 falls to 7 with bold.
const LookCase kLooks[] = {
    {"light grey on black", 0x07, true, 16, 7, 0, false, false},
    {"yellow on blue", 0x1E, true, 16, 11, 4, false, false},
    {"white on red", 0x4F, false, 16, 15, 1, false, false},
    {"bit 7 blinks when blink is selected", 0x9F, true, 16, 15, 4, false, true},
    {"bit 7 brightens the background otherwise", 0x9F, false, 16, 15, 12, false, false},
    {"bright background on 8 colours falls to the dark one", 0x9F, false, 8, 7, 4, true, false},
    {"bright foreground on 8 colours is bold", 0x0E, true, 8, 3, 0, true, false},
    {"dark grey on 8 colours is bold black", 0x78, true, 8, 0, 7, true, false},
    {"cyan on brown", 0x63, true, 16, 6, 3, false, false},
};

INSTANTIATE_TEST_SUITE_P(Attributes, ColourLookTest, ::testing::ValuesIn(kLooks));

// Foreground 1 underlines, bit 3 adds bold alongside it, 0x70 reverses, 0x00 hides the cell, and
// bit 7 blinks only when blink is selected.
TEST(TerminalColours, MonochromeAttributes) {
  const CellLook normal = MonochromeLook(0x07, true);
  EXPECT_FALSE(normal.bold || normal.reverse || normal.underline || normal.invisible);
  // -1 means the monochrome look sets no colour at all.
  EXPECT_EQ(normal.foreground, -1);

  EXPECT_TRUE(MonochromeLook(0x0F, true).bold);
  EXPECT_TRUE(MonochromeLook(0x70, true).reverse);
  EXPECT_TRUE(MonochromeLook(0x01, true).underline);
  EXPECT_TRUE(MonochromeLook(0x09, true).underline);
  EXPECT_TRUE(MonochromeLook(0x09, true).bold);
  EXPECT_TRUE(MonochromeLook(0x00, true).invisible);
  EXPECT_TRUE(MonochromeLook(0x87, true).blink);
  EXPECT_FALSE(MonochromeLook(0x87, false).blink);
  EXPECT_FALSE(MonochromeLook(0x70, true).invisible);
}

TEST(CodePage437, EveryCodeHasItsOwnGlyph) {
  // All 256 codes are shown, each as a different character, except code 0,
  // which shows as a blank like the space.
  std::set<char32_t> seen;
  // Starts at 1 because code 0 shares the space's glyph and would fail the uniqueness check; the
  // reverse lookup proves the table goes both ways.
  for (int code = 1; code < 256; ++code) {
    const char32_t c = Cp437ToUnicode(static_cast<uint8_t>(code));
    EXPECT_GE(c, U' ') << code;
    EXPECT_TRUE(seen.insert(c).second) << code;
    EXPECT_EQ(UnicodeToCp437(c), code) << code;
  }
  EXPECT_EQ(Cp437ToUnicode(0), U' ');
}

TEST(CodePage437, GraphicFormsOfControlCodesBoxesBlocksAndShades) {
  const struct {
    uint8_t code;
    char32_t glyph;
  } kGlyphs[] = {
      {0x01, U'\u263A'}, {0x03, U'\u2665'}, {0x0F, U'\u263C'}, {0x10, U'\u25BA'},
      {0x18, U'\u2191'}, {0x1B, U'\u2190'}, {0x1F, U'\u25BC'}, {0x7F, U'\u2302'},
      {0xB0, U'\u2591'}, {0xB1, U'\u2592'}, {0xB2, U'\u2593'}, {0xB3, U'\u2502'},
      {0xC4, U'\u2500'}, {0xC9, U'\u2554'}, {0xBB, U'\u2557'}, {0xCD, U'\u2550'},
      {0xDA, U'\u250C'}, {0xD9, U'\u2518'}, {0xDB, U'\u2588'}, {0xDC, U'\u2584'},
      {0xDF, U'\u2580'}, {0xFE, U'\u25A0'}, {0xFA, U'\u00B7'}, {0xE1, U'\u00DF'},
  };
  // int() makes a failure print the code as a number rather than as a raw byte.
  for (const auto& g : kGlyphs) EXPECT_EQ(Cp437ToUnicode(g.code), g.glyph) << int(g.code);
}

}  // namespace
}  // namespace tamsel
