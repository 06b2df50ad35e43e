/*
 * Drives the detection code through the fixture's simulated machine `sys`. Each test sets the BIOS
 * answers, display setup, equipment word or disk it needs, then checks what the code derives from
 * them. DetectDisplay maps the BIOS answers to a display type. Restart rebuilds the module state
 * (display type, colour, video buffer, screen size) from the current setup, which is why tests
 * that change `sys.Display()` call it afterwards. The drive tests pair FloppyCount and
 * SetSingleFloppyDrive with DriveReady, which repoints the single-drive byte before asking the
 * drive.
 */
#include "system/detection.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/library.h"

namespace tamsel {
namespace {

class DetectionTest : public LibraryTest {};

// ---------------- Display type ----------------

struct DisplayCase {
  std::string name;
  bool combinationSupported;
  uint8_t combinationCode;
  uint16_t egaInfo;
  uint16_t equipment;
  uint8_t expected;
};

// Lets gtest print a failing parameter by its name alone.
void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.name; }

// Combines the simulated machine with one DisplayCase per instance.
class DetectDisplayTest : public LibraryTest, public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(DetectDisplayTest, MapsTheBiosAnswers) {
  const DisplayCase& c = GetParam();
  DisplaySetup& display = sys.Display();
  display.combination = DisplayCombination{c.combinationSupported, c.combinationCode, 0};
  display.egaInfo = c.egaInfo;
  display.equipment = c.equipment;
  EXPECT_EQ(DetectDisplay(), c.expected);
}

// When the display combination call answers, the EGA and equipment answers
// are set to mislead, so that only the combination code can give the result.
constexpr uint16_t MisleadingEga = 0x0100;  // EGA, monochrome monitor
constexpr uint16_t NoEga = 0x0010;
constexpr uint16_t MonoEquipment = 0x0030;
constexpr uint16_t ColourEquipment = 0x0020;

// The unlisted codes 03h, 06h, 09h, 0Dh and FFh all fall back to Cga. Without the combination
// call, the code in the row is ignored. EGA information with high byte 1 gives EgaMono and 0 gives
// EgaColour, whatever the low byte. 0010h passes on to the equipment word, where 0030h in bits 4
// and 5 gives Mda (00F1h & 0030h = 0030h), and any other value gives Cga. The last argument names
// each instance after its case, so names must stay unique and use only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Combinations, DetectDisplayTest,
    ::testing::Values(
        DisplayCase{"Code00None", true, 0x00, MisleadingEga, MonoEquipment, display::None},
        DisplayCase{"Code01Mda", true, 0x01, MisleadingEga, ColourEquipment, display::Mda},
        DisplayCase{"Code02Cga", true, 0x02, MisleadingEga, MonoEquipment, display::Cga},
        DisplayCase{"Code03Unlisted", true, 0x03, MisleadingEga, MonoEquipment, display::Cga},
        DisplayCase{"Code04EgaColour", true, 0x04, MisleadingEga, MonoEquipment,
                    display::EgaColour},
        DisplayCase{"Code05EgaMono", true, 0x05, NoEga, ColourEquipment, display::EgaMono},
        DisplayCase{"Code06Unlisted", true, 0x06, MisleadingEga, MonoEquipment, display::Cga},
        DisplayCase{"Code07VgaMono", true, 0x07, NoEga, ColourEquipment, display::VgaMono},
        DisplayCase{"Code08VgaColour", true, 0x08, MisleadingEga, MonoEquipment,
                    display::VgaColour},
        DisplayCase{"Code09Unlisted", true, 0x09, MisleadingEga, MonoEquipment, display::Cga},
        DisplayCase{"Code0AMcgaColour", true, 0x0A, MisleadingEga, MonoEquipment,
                    display::McgaColour},
        DisplayCase{"Code0BMcgaMono", true, 0x0B, NoEga, ColourEquipment, display::McgaMono},
        DisplayCase{"Code0CMcgaColour", true, 0x0C, MisleadingEga, MonoEquipment,
                    display::McgaColour},
        DisplayCase{"Code0DUnlisted", true, 0x0D, MisleadingEga, MonoEquipment, display::Cga},
        DisplayCase{"CodeFFUnlisted", true, 0xFF, MisleadingEga, MonoEquipment, display::Cga},
        // Without the combination call: EGA information, then the equipment word.
        DisplayCase{"NoEgaMonoEquipment", false, 0x08, NoEga, MonoEquipment, display::Mda},
        DisplayCase{"NoEgaMonoEquipmentWithDrives", false, 0x08, NoEga, 0x00F1, display::Mda},
        DisplayCase{"NoEgaColour80", false, 0x08, NoEga, ColourEquipment, display::Cga},
        DisplayCase{"NoEgaColour40", false, 0x08, NoEga, 0x0010, display::Cga},
        DisplayCase{"NoEgaEquipmentZero", false, 0x08, NoEga, 0x0000, display::Cga},
        DisplayCase{"EgaMonoMonitor", false, 0x08, 0x0100, ColourEquipment, display::EgaMono},
        DisplayCase{"EgaMonoMonitorMoreMemory", false, 0x08, 0x0103, ColourEquipment,
                    display::EgaMono},
        DisplayCase{"EgaColourMonitor", false, 0x01, 0x0000, MonoEquipment, display::EgaColour},
        DisplayCase{"EgaColourMonitorMoreMemory", false, 0x01, 0x0003, MonoEquipment,
                    display::EgaColour}),
    [](const auto& info) { return info.param.name; });

struct PresetCase {
  std::string name;
  DisplaySetup setup;
  uint8_t displayType;
  bool colour;
};

void PrintTo(const PresetCase& c, std::ostream* os) { *os << c.name; }

class DetectionInitTest : public LibraryTest, public ::testing::WithParamInterface<PresetCase> {};

// Restart rebuilds the state from the setup just installed. 'VgaColourInMode7' shows that colour
// follows the video mode, not the adapter, and every preset expects 80 columns and 25 rows.
TEST_P(DetectionInitTest, FillsTheModuleState) {
  const PresetCase& c = GetParam();
  sys.Display() = c.setup;
  Restart();
  EXPECT_EQ(DisplayType, c.displayType);
  EXPECT_EQ(ColourDisplay, c.colour);
  EXPECT_EQ(IsColour(), c.colour);
  EXPECT_FALSE(ForceMono);
  EXPECT_EQ(VideoBuffer, sys.VideoMemory());
  EXPECT_EQ(ScreenColumns, 80);
  EXPECT_EQ(ScreenRows, 25);
  // VideoMode() reports the mode of the installed setup, which is 7 in the last preset.
  EXPECT_EQ(VideoMode(), c.setup.videoMode);
}

DisplaySetup VgaColourInMode7() {
  DisplaySetup setup = DisplaySetup::VgaColour();
  setup.videoMode = 7;
  return setup;
}

INSTANTIATE_TEST_SUITE_P(
    Presets, DetectionInitTest,
    ::testing::Values(PresetCase{"VgaColour", DisplaySetup::VgaColour(), display::VgaColour, true},
                      PresetCase{"VgaMono", DisplaySetup::VgaMono(), display::VgaMono, false},
                      PresetCase{"Mda", DisplaySetup::Mda(), display::Mda, false},
                      PresetCase{"Cga", DisplaySetup::Cga(), display::Cga, true},
                      PresetCase{"EgaColour", DisplaySetup::EgaColour(), display::EgaColour,
                                 true},
                      // The adapter is a colour VGA; only the mode makes it monochrome.
                      PresetCase{"VgaColourInMode7", VgaColourInMode7(), display::VgaColour,
                                 false}),
    [](const auto& info) { return info.param.name; });

// The row count comes from the setup once Restart reads it, instead of a fixed 25.
TEST_F(DetectionTest, ScreenRowsFollowTheDisplay) {
  sys.Display().rows = 43;
  Restart();
  EXPECT_EQ(ScreenRows, 43);
}

// The default setup must be colour. ForceMono changes IsColour but leaves ColourDisplay as it was,
// and Restart clears ForceMono again.
TEST_F(DetectionTest, ForceMonoMakesAColourDisplayMonochrome) {
  ASSERT_TRUE(IsColour());
  ForceMono = true;
  EXPECT_TRUE(ColourDisplay);
  EXPECT_FALSE(IsColour());
  Restart();
  EXPECT_TRUE(IsColour());
}

// ---------------- Machine ----------------

TEST_F(DetectionTest, ReadMachineInfoFillsEveryField) {
  // The model byte and the date are placed in ROM. ModelAddress and DateAddress are expected as
  // F000h in the high word, with FFFEh and FFF5h in the low word.
  sys.SetRom(0xFE, "12/31/99");
  sys.SetEquipment(0x4461);
  MachineInfo info;
  // Preset so the check shows the date is replaced, not appended to.
  info.BiosDate = "previous contents";
  ReadMachineInfo(info);
  EXPECT_EQ(info.ModelAddress, 0xF000FFFEu);
  EXPECT_EQ(info.DateAddress, 0xF000FFF5u);
  EXPECT_EQ(info.Equipment, 0x4461);
  EXPECT_EQ(info.Model, 0xFE);
  EXPECT_EQ(info.BiosDate, "12/31/99");
}

// The count is bits 6 and 7 plus one: 0041h has 01 there and gives 2, and 00C1h gives 4. Bit 0 and
// the high byte play no part, so 0000h and FF3Fh both give 1.
TEST_F(DetectionTest, FloppyCountReadsBitsSixAndSeven) {
  struct Case {
    uint16_t equipment;
    uint8_t expected;
  };
  const std::vector<Case> cases = {
      {0x0000, 1}, {0x0001, 1}, {0x0041, 2}, {0x0080, 3},
      {0x00C1, 4}, {0xFF3F, 1}, {0xFF7F, 2}, {0x00FF, 4},
  };
  for (const Case& c : cases) {
    sys.SetEquipment(c.equipment);
    EXPECT_EQ(FloppyCount(), c.expected) << "equipment " << std::hex << c.equipment;
  }
}

// Only A to Z and a to z map, to 1 to 26. The characters just outside each range, digits, the null
// character and bytes above 7Fh give 0.
TEST(DriveLetterTest, LettersInEitherCase) {
  struct Case {
    char letter;
    uint8_t expected;
  };
  const std::vector<Case> cases = {
      {'a', 1},  {'A', 1},  {'b', 2},  {'B', 2},  {'z', 26}, {'Z', 26}, {':', 0},
      {'@', 0},  {'[', 0},  {'`', 0},  {'{', 0},  {'1', 0},  {' ', 0},  {'\0', 0},
      {static_cast<char>(0x81), 0},  // u-umlaut in code page 437
      {static_cast<char>(0xC1), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DriveLetterToNumber(c.letter), c.expected)
        << "character " << int{static_cast<unsigned char>(c.letter)};
  }
}

// ---------------- Drives ----------------

constexpr uint16_t OneFloppy = 0x0021;
constexpr uint16_t TwoFloppies = 0x0061;

// The byte becomes drive − 1 only for drives 1 and 2 on a one-floppy machine (0021h, bits 6 and 7
// clear). Drives 0, 3 and 255, and machines with two or four floppies, leave it as it was.
TEST_F(DetectionTest, SetSingleFloppyDriveOnlyWithOneDrive) {
  struct Case {
    uint16_t equipment;
    uint8_t before;
    uint8_t drive;
    uint8_t expected;
  };
  const std::vector<Case> cases = {
      {OneFloppy, 1, 1, 0},   {OneFloppy, 0, 2, 1},   {OneFloppy, 1, 2, 1},
      {OneFloppy, 1, 0, 1},   {OneFloppy, 0, 3, 0},   {OneFloppy, 1, 255, 1},
      {TwoFloppies, 0, 2, 0}, {TwoFloppies, 1, 1, 1}, {0x00C1, 0, 2, 0},
  };
  for (const Case& c : cases) {
    sys.SetEquipment(c.equipment);
    sys.SetSingleFloppyDrive(c.before);
    SetSingleFloppyDrive(c.drive);
    EXPECT_EQ(sys.SingleFloppyDrive(), c.expected)
        << "equipment " << std::hex << c.equipment << " byte " << int{c.before} << " drive "
        << int{c.drive};
  }
}

// Uses the 720K layout of the boot sector tests, plus 9 sectors per track and 2 heads. Every other
// byte is zero, so its root directory is empty.
std::vector<uint8_t> FormattedImage() {
  // A 720K diskette: 1440 sectors of 512 bytes with its boot sector's BPB.
  std::vector<uint8_t> image(1440 * 512, 0);
  image[0] = 0xEB;
  image[1] = 0x3C;
  image[2] = 0x90;
  image[11] = 0x00;  // bytes per sector 512
  image[12] = 0x02;
  image[13] = 2;     // sectors per cluster
  image[14] = 1;     // reserved sectors
  image[16] = 2;     // FATs
  image[17] = 112;   // root entries
  image[19] = 0xA0;  // total sectors 1440
  image[20] = 0x05;
  image[21] = 0xF9;  // media byte
  image[22] = 3;     // sectors per FAT
  image[24] = 9;     // sectors per track
  image[26] = 2;     // heads
  image[510] = 0x55;
  image[511] = 0xAA;
  return image;
}

struct ReadyCase {
  std::string name;
  uint16_t equipment;
  uint8_t drive;
  bool diskInDrive;
  uint8_t byteBefore;
  bool ready;
  uint8_t byteAfter;
};

void PrintTo(const ReadyCase& c, std::ostream* os) { *os << c.name; }

class DriveReadyTest : public LibraryTest, public ::testing::WithParamInterface<ReadyCase> {};

// The byte is repointed even when no disk answers ('OneFloppyEmptyB' ends at 1) and is left alone
// with two floppies. A missing disk only makes DriveReady false.
TEST_P(DriveReadyTest, AsksTheDriveAfterPointingTheSingleDriveAtIt) {
  const ReadyCase& c = GetParam();
  sys.SetEquipment(c.equipment);
  sys.SetSingleFloppyDrive(c.byteBefore);
  if (c.diskInDrive) sys.InsertDisk(c.drive, FormattedImage());
  EXPECT_EQ(DriveReady(c.drive), c.ready);
  EXPECT_EQ(sys.SingleFloppyDrive(), c.byteAfter);
  EXPECT_EQ(sys.TakeIoResult(), 0) << "a drive that does not answer leaves no I/O result";
}

INSTANTIATE_TEST_SUITE_P(
    Drives, DriveReadyTest,
    ::testing::Values(ReadyCase{"OneFloppyDiskInB", OneFloppy, 2, true, 0, true, 1},
                      ReadyCase{"OneFloppyEmptyB", OneFloppy, 2, false, 0, false, 1},
                      ReadyCase{"OneFloppyDiskInA", OneFloppy, 1, true, 1, true, 0},
                      ReadyCase{"OneFloppyEmptyA", OneFloppy, 1, false, 1, false, 0},
                      ReadyCase{"TwoFloppiesDiskInB", TwoFloppies, 2, true, 0, true, 0},
                      ReadyCase{"TwoFloppiesEmptyA", TwoFloppies, 1, false, 1, false, 1}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tamsel
