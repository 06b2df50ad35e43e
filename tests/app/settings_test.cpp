/*
 * Tests how LoadSettings fills the settings record from WQ.INI and how the colour scheme is
 * derived from it. A file that is missing, shorter than a record, read-only or a directory gives
 * the built-in colours; a file of one or more records gives the first record's colours. The tests
 * check the record's words and the ColourScheme entries derived from them. SetDialogColours swaps
 * the dialog entries between a normal and an error set, and DrawBackground paints the framed area.
 * Each test loads settings before it looks at the scheme.
 */
#include "app/settings.h"
#include "app_fixture.h"
#include "screen/scheme.h"

namespace tamsel {
namespace {

class SettingsTest : public AppTest {};

// Builds a file image of length bytes, all 0x55 except the first seven colour words (bytes 0 to
// 13), which get colour as the low byte and 0 as the high byte. For example, a length of 50 gives
// colour,0 seven times and then 36 bytes of 0x55.
std::vector<uint8_t> SettingsBytes(size_t length, uint8_t colour) {
  std::vector<uint8_t> bytes(length, 0x55);
  for (size_t i = 0; i < 14 && i < length; i += 2) {
    bytes[i] = colour;
    bytes[i + 1] = 0x00;
  }
  return bytes;
}

TEST_F(SettingsTest, WithoutTheFileTheColourDefaultsAreTaken) {
  LoadSettings();
  EXPECT_EQ(record.Word(settings::Panel), 0x70);
  EXPECT_EQ(record.Word(settings::Box), 0x7F);
  EXPECT_EQ(record.Word(settings::Accent), 0x4E);
  EXPECT_EQ(record.Word(settings::Highlight), 0x74);
  EXPECT_EQ(record.Word(settings::Title), 0x70);
  EXPECT_EQ(record.Word(settings::Select), 0x4F);
  EXPECT_EQ(record.Word(settings::Back), 0x1F);
  // The progress bars: black on light grey with a red percentage.
  EXPECT_EQ(ColourScheme[scheme::BarFilled], 0x70);
  EXPECT_EQ(ColourScheme[scheme::BarEmpty], 0x70);
  EXPECT_EQ(ColourScheme[scheme::BarPercent], 0x74);
}

// The display is switched before Restart, so the restarted program starts with the monochrome
// display before the settings are loaded.
TEST_F(SettingsTest, MonochromeDefaultsFillTheRecordWhileTheSchemeKeepsItsOwn) {
  sys.Display() = DisplaySetup::Mda();
  Restart();
  // The scheme is copied here to show that switching to error dialogs on a monochrome display
  // leaves every entry as it was.
  const SchemeTable before = ColourScheme;
  LoadSettings();
  EXPECT_EQ(record.Word(settings::Panel), 0x07);
  EXPECT_EQ(record.Word(settings::Box), 0x0F);
  EXPECT_EQ(record.Word(settings::Accent), 0x70);
  EXPECT_EQ(record.Word(settings::Highlight), 0x0F);
  EXPECT_EQ(record.Word(settings::Title), 0x07);
  EXPECT_EQ(record.Word(settings::Select), 0x70);
  EXPECT_EQ(record.Word(settings::Back), 0x07);
  SetDialogColours(ErrorDialogs);
  EXPECT_EQ(ColourScheme, before);
}

TEST_F(SettingsTest, TheFirstRecordOfTheFileIsReadWhole) {
  std::vector<uint8_t> bytes = SettingsBytes(settings::RecordSize, 0x1E);
  // The colour accessors below still return 0x1E, so only the low byte of each word is taken as
  // the attribute.
  bytes[1] = 0x99;  // the high byte of a colour word is not part of the attribute
  // Bytes after the first record are filled with 0x33; the expected values stay those of the first
  // record, so they are ignored.
  std::vector<uint8_t> twoRecords = bytes;
  twoRecords.resize(2 * settings::RecordSize, 0x33);
  for (const auto& file : {bytes, twoRecords}) {
    SCOPED_TRACE(file.size());
    sys.WriteHostFile("WQ.INI", file);
    // The record is reset on each pass so that values loaded on the first pass cannot satisfy the
    // checks on the second.
    record = SettingsRecord();
    LoadSettings();
    EXPECT_EQ(record.PanelColour(), 0x1E);
    EXPECT_EQ(record.TitleColour(), 0x1E);
    EXPECT_EQ(record.BackColour(), 0x1E);
    EXPECT_EQ(record.bytes[1], 0x99);
    EXPECT_EQ(record.bytes[14], 0x55);  // the parent's own settings come along
    EXPECT_EQ(record.bytes[102], 0x55);
    EXPECT_EQ(ColourScheme[scheme::BarFilled], 0x1E);
    EXPECT_EQ(ColourScheme[scheme::BarPercent], 0x1E);
  }
}

TEST_F(SettingsTest, AShortFileGivesTheDefaults) {
  // A 50-byte file holds all seven colour words but is shorter than a record, so it is refused as
  // a whole, not read in part.
  sys.WriteHostFile("WQ.INI", SettingsBytes(50, 0x1E));
  LoadSettings();
  EXPECT_EQ(record.PanelColour(), 0x70);
  EXPECT_EQ(record.BackColour(), 0x1F);
  EXPECT_EQ(ColourScheme[scheme::BarFilled], 0x70);
}

// The settings file is opened for writing, as the parent opens it: a
// read-only one gives the defaults.
TEST_F(SettingsTest, AFileThatCannotBeOpenedForWritingGivesTheDefaults) {
  sys.WriteHostFile("WQ.INI", SettingsBytes(settings::RecordSize, 0x1E));
  sys.SetReadOnly("WQ.INI");
  LoadSettings();
  EXPECT_EQ(record.PanelColour(), 0x70);
  EXPECT_EQ(Sys().TakeIoResult(), 0) << "the failed open leaves no I/O result behind";
}

TEST_F(SettingsTest, ADirectoryNamedLikeTheFileGivesTheDefaults) {
  sys.MakeDirectory("WQ.INI");
  LoadSettings();
  EXPECT_EQ(record.PanelColour(), 0x70);
  EXPECT_EQ(record.BackColour(), 0x1F);
  EXPECT_EQ(Sys().TakeIoResult(), 0);
}

TEST_F(SettingsTest, DialogColoursSwitchBetweenNormalAndError) {
  sys.WriteHostFile("WQ.INI", SettingsBytes(settings::RecordSize, 0x1E));
  LoadSettings();
  // Box is changed after loading to show that it feeds only DialogFrameEdge, while the other
  // normal entries come from the 0x1E words.
  record.SetWord(settings::Box, 0x3B);
  SetDialogColours(NormalDialogs);
  EXPECT_EQ(ColourScheme[scheme::DialogFrame], 0x1E);
  EXPECT_EQ(ColourScheme[scheme::DialogFrameEdge], 0x3B);
  EXPECT_EQ(ColourScheme[scheme::DialogTitle], 0x1E);
  EXPECT_EQ(ColourScheme[scheme::DialogText], 0x1E);
  EXPECT_EQ(ColourScheme[scheme::DialogHighlight], 0x1E);
  // The button entries do not come from the file: they stay 0x4F, 0x4E, 0x2F and 0x2E whatever the
  // record holds.
  EXPECT_EQ(ColourScheme[scheme::Button], 0x4F);
  EXPECT_EQ(ColourScheme[scheme::ButtonHotKey], 0x4E);
  EXPECT_EQ(ColourScheme[scheme::FocusedButton], 0x2F);
  EXPECT_EQ(ColourScheme[scheme::FocusedHotKey], 0x2E);

  SetDialogColours(ErrorDialogs);
  EXPECT_EQ(ColourScheme[scheme::DialogFrame], 0x47);
  EXPECT_EQ(ColourScheme[scheme::DialogFrameEdge], 0x4F);
  EXPECT_EQ(ColourScheme[scheme::DialogTitle], 0x4F);
  EXPECT_EQ(ColourScheme[scheme::DialogText], 0x4E);
  EXPECT_EQ(ColourScheme[scheme::Button], 0x70);
  EXPECT_EQ(ColourScheme[scheme::ButtonHotKey], 0x74);

  SetDialogColours(NormalDialogs);
  EXPECT_EQ(ColourScheme[scheme::DialogFrame], 0x1E);
  EXPECT_EQ(ColourScheme[scheme::Button], 0x4F);
  EXPECT_EQ(ColourScheme[scheme::ButtonHotKey], 0x4E);

  // Another mode sets only the shared entries.
  SetDialogColours(ErrorDialogs);
  SetDialogColours(7);
  EXPECT_EQ(ColourScheme[scheme::DialogFrame], 0x47);
  EXPECT_EQ(ColourScheme[scheme::Button], 0x4F);
}

TEST_F(SettingsTest, TheBackgroundIsAFramedAreaFromRow2To24) {
  LoadSettings();
  // Filling the screen with 'x' first shows which cells DrawBackground leaves alone: rows 1 and 25
  // keep it.
  sys.FillScreen('x', 0x07);
  DrawBackground();
  EXPECT_EQ(sys.CharAt(1, 1), 'x');
  EXPECT_EQ(sys.CharAt(1, 25), 'x');
  EXPECT_EQ(sys.TextAt(1, 2, 3), "┌──");
  EXPECT_EQ(sys.TextAt(78, 24, 3), "──┘");
  EXPECT_EQ(sys.CharAt(40, 12), ' ');
  for (auto [column, row] : {std::pair{1, 2}, {40, 12}, {80, 24}}) {
    // 0x1F is the default Back colour, so the whole framed area takes the back colour, corners and
    // centre alike.
    EXPECT_EQ(sys.AttrAt(column, row), 0x1F) << column << "," << row;
  }
  EXPECT_EQ(ColourScheme[scheme::DialogFrame], 0x70) << "the normal dialog colours are selected";
}

}  // namespace
}  // namespace tamsel
