/*
 * Tests the colour scheme table: which defaults start-up loads, how SetSchemeEntry stores entries,
 * and the helpers that build and split text attributes. Start-up loads the monochrome defaults
 * when the video mode is monochrome or ForceMono is set, otherwise the colour ones, and marks the
 * scheme ready. Once the scheme is ready on a monochrome display, SetSchemeEntry leaves entries at
 * their defaults. On colour, or before the scheme is ready, it stores the given attribute. Indexes
 * past the table are ignored.
 */
#include "screen/scheme.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/library.h"
#include "system/detection.h"

namespace tamsel {
namespace {

// ---------------- Defaults ----------------

// Entries the program reads, with their colour and monochrome defaults, and
// the first and last entries of rows that the program does not read, so that
// a row shifted by one entry shows up.
struct DefaultEntry {
  int index;
  uint8_t colour;
  uint8_t mono;
};

const std::vector<DefaultEntry> kReadEntries = {
    {1, 0x3F, 0x0F},   {2, 0x3F, 0x0F},   {3, 0x3F, 0x0F},   {4, 0x9F, 0x70},
    {5, 0x70, 0x70},   {6, 0x7F, 0x70},   {7, 0x4F, 0x70},   {8, 0x9F, 0x0F},
    {9, 0x9A, 0x0F},   {10, 0x4F, 0x70},  {11, 0x78, 0x0F},  {12, 0x4F, 0x0F},
    {13, 0x4E, 0x0F},  {14, 0x17, 0x07},  {15, 0x3F, 0x70},  {16, 0x30, 0x70},
    {17, 0x4F, 0x70},  {19, 0x30, 0x70},  {20, 0x3F, 0x0F},  {26, 0x17, 0x70},
    {27, 0x1E, 0x0F},  {28, 0x1F, 0x0F},  {29, 0x1F, 0x0F},  {118, 0x3F, 0x0F},
    {119, 0x3E, 0x0F}, {120, 0x1F, 0x0F}, {121, 0x1E, 0x07}, {122, 0x17, 0x08},
    {123, 0x1C, 0x07},
    // Row ends elsewhere in the tables.
    {0, 0x0F, 0x0F},   {31, 0x1F, 0x07},  {32, 0x1F, 0x70},  {47, 0x7A, 0x70},
    {48, 0x4F, 0xF0},  {63, 0x7F, 0x0F},  {64, 0x7E, 0x0F},  {79, 0x1A, 0x0F},
    {80, 0x1F, 0x0F},  {91, 0x3F, 0x3F},  {95, 0x1F, 0x0F},  {96, 0x30, 0x0F},
    {111, 0x10, 0x0F}, {112, 0x1E, 0x0F}, {127, 0x70, 0x70}, {128, 0x78, 0x70},
    {133, 0x17, 0x07}, {134, 0x00, 0x00},
};

class SchemeTest : public LibraryTest {};

TEST_F(SchemeTest, ColourDisplayLoadsTheColourDefaults) {
  ASSERT_TRUE(IsColour());
  EXPECT_FALSE(SchemeMono);
  EXPECT_TRUE(SchemeReady);
  // Each entry is checked in both the default table and the loaded scheme, so a wrong default and
  // a wrong copy are told apart.
  for (const DefaultEntry& e : kReadEntries) {
    EXPECT_EQ(ColourDefaults[e.index], e.colour) << "colour default " << e.index;
    EXPECT_EQ(ColourScheme[e.index], e.colour) << "entry " << e.index;
  }
  // The whole-table comparison covers the entries not listed.
  EXPECT_EQ(ColourScheme, ColourDefaults);
}

TEST_F(SchemeTest, MonochromeDisplayLoadsTheMonochromeDefaults) {
  sys.Display() = DisplaySetup::Mda();
  Restart();
  ASSERT_FALSE(IsColour());
  EXPECT_TRUE(SchemeMono);
  EXPECT_TRUE(SchemeReady);
  for (const DefaultEntry& e : kReadEntries) {
    EXPECT_EQ(MonoDefaults[e.index], e.mono) << "monochrome default " << e.index;
    EXPECT_EQ(ColourScheme[e.index], e.mono) << "entry " << e.index;
  }
  EXPECT_EQ(ColourScheme, MonoDefaults);
}

TEST_F(SchemeTest, TheVideoModeChoosesTheDefaultsNotTheAdapter) {
  sys.Display().videoMode = 7;  // a colour VGA running in the monochrome mode
  Restart();
  // The adapter is still detected as colour VGA, so only the mode decides the defaults.
  ASSERT_EQ(DisplayType, display::VgaColour);
  EXPECT_TRUE(SchemeMono);
  EXPECT_EQ(ColourScheme, MonoDefaults);
}

TEST_F(SchemeTest, ForcedMonochromeLoadsTheMonochromeDefaults) {
  // ForceMono is a global, so it is set back and the scheme reloaded, leaving colour defaults for
  // later tests.
  ForceMono = true;
  SchemeInit();
  EXPECT_TRUE(SchemeMono);
  EXPECT_EQ(ColourScheme, MonoDefaults);
  ForceMono = false;
  SchemeInit();
  EXPECT_FALSE(SchemeMono);
  EXPECT_EQ(ColourScheme, ColourDefaults);
}

// ---------------- SetSchemeEntry ----------------

struct EntryCase {
  const char* name;
  DisplaySetup display;
  bool ready;  // SchemeReady when the entry is set
  uint8_t index;
  uint8_t attr;
  // What the entry must hold afterwards.
  uint8_t expected;
};

void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class SetSchemeEntryTest : public LibraryTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(SetSchemeEntryTest, StoresUnlessMonochromeStartUpIsDone) {
  const EntryCase& c = GetParam();
  sys.Display() = c.display;
  Restart();
  const SchemeTable before = ColourScheme;
  // Overriding SchemeReady after the restart imitates a call made during start-up.
  SchemeReady = c.ready;
  SetSchemeEntry(c.index, c.attr);
  EXPECT_EQ(ColourScheme[c.index], c.expected);
  // No other entry moves.
  for (int i = 0; i < SchemeSize; ++i) {
    if (i != c.index) {
      EXPECT_EQ(ColourScheme[i], before[i]) << "entry " << i;
    }
  }
}

// On monochrome once ready, the attribute is dropped and the entry keeps its monochrome default,
// 0x0F for entry 1 and 0x70 for entry 19. During start-up, it is stored.
INSTANTIATE_TEST_SUITE_P(
    Displays, SetSchemeEntryTest,
    ::testing::Values(
        EntryCase{"ColourEntry1", DisplaySetup::VgaColour(), true, 1, 0x4F, 0x4F},
        EntryCase{"ColourEntry29", DisplaySetup::Cga(), true, 29, 0x70, 0x70},
        EntryCase{"ColourLastEntry", DisplaySetup::EgaColour(), true, 134, 0x1E, 0x1E},
        EntryCase{"ColourDuringStartUp", DisplaySetup::VgaColour(), false, 2, 0x21, 0x21},
        EntryCase{"MonoEntry1", DisplaySetup::Mda(), true, 1, 0x4F, 0x0F},
        EntryCase{"MonoEntry19", DisplaySetup::VgaMono(), true, 19, 0x1E, 0x70},
        EntryCase{"MonoDuringStartUp", DisplaySetup::Mda(), false, 1, 0x4F, 0x4F}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SchemeTest, SetSchemeEntryPastTheTableChangesNothing) {
  const SchemeTable before = ColourScheme;
  // SchemeSize itself and 255 lie past the table and must be ignored.
  SetSchemeEntry(SchemeSize, 0x4F);
  SetSchemeEntry(255, 0x4F);
  EXPECT_EQ(ColourScheme, before);
}

TEST_F(SchemeTest, StartUpAgainRestoresTheDefaults) {
  SetSchemeEntry(scheme::BarFilled, 0x4F);
  SetSchemeEntry(scheme::DialogHighlight, 0x12);
  // Restart reloads the defaults, so changed entries do not outlive it.
  Restart();
  EXPECT_EQ(ColourScheme, ColourDefaults);
}

// ---------------- Attributes ----------------

TEST(AttributeTest, MakeAttrCombinesColoursOrTakesThemFromAttributes) {
  struct Case {
    uint8_t fore, back, expected;
  };
  // A value up to 0x0F is a plain colour. A higher value is an attribute, whose low nibble gives
  // the foreground or whose high nibble gives the background. So 0x4E with 0x0C gives 0xCE, and
  // 0x10 with 0x0F gives 0xF0.
  const std::vector<Case> cases = {
      {0x0F, 0x00, 0x0F}, {0x00, 0x1F, 0x10}, {0x1E, 0x70, 0x7E}, {0x08, 0x9F, 0x98},
      {0x0F, 0x0F, 0xFF}, {0x00, 0x00, 0x00}, {0x07, 0x01, 0x17}, {0x10, 0x10, 0x10},
      {0xFF, 0xFF, 0xFF}, {0x4E, 0x0C, 0xCE}, {0x0E, 0x10, 0x1E}, {0x10, 0x0F, 0xF0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MakeAttr(c.fore, c.back), c.expected)
        << std::hex << "fore " << int{c.fore} << " back " << int{c.back};
  }
}

TEST(AttributeTest, ForeOfAndBackOfSplitAnAttribute) {
  struct Case {
    uint8_t attr, fore, back;
  };
  // ForeOf takes the low nibble and BackOf the high one, and MakeAttr of the two rebuilds the
  // attribute: 0x9F splits into 0x0F and 0x09.
  const std::vector<Case> cases = {
      {0x9F, 0x0F, 0x09}, {0x00, 0x00, 0x00}, {0xFF, 0x0F, 0x0F},
      {0x70, 0x00, 0x07}, {0x1E, 0x0E, 0x01}, {0x08, 0x08, 0x00},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ForeOf(c.attr), c.fore) << std::hex << int{c.attr};
    EXPECT_EQ(BackOf(c.attr), c.back) << std::hex << int{c.attr};
    EXPECT_EQ(MakeAttr(ForeOf(c.attr), BackOf(c.attr)), c.attr) << std::hex << int{c.attr};
  }
}

}  // namespace
}  // namespace tamsel
