#include "system/detection.h"

#include "system/platform.h"

namespace tamsel {

uint8_t DisplayType = display::None;
uint8_t* VideoBuffer = nullptr;
bool ColourDisplay = true;
bool ForceMono = false;
uint8_t ScreenColumns = TextColumns;
uint8_t ScreenRows = 25;

namespace {

constexpr uint8_t MonochromeMode = 7;
constexpr uint16_t NoEgaAnswer = 0x0010;

// The active display of a display combination code.
uint8_t DisplayOfCombination(uint8_t code) {
  switch (code) {
    case 0x00: return display::None;
    case 0x01: return display::Mda;
    case 0x04: return display::EgaColour;
    case 0x05: return display::EgaMono;
    case 0x07: return display::VgaMono;
    case 0x08: return display::VgaColour;
    case 0x0A:
    case 0x0C: return display::McgaColour;
    case 0x0B: return display::McgaMono;
    default: return display::Cga;
  }
}

}  // namespace

void DetectionInit() {
  ForceMono = false;
  DisplayType = DetectDisplay();
  ColourDisplay = VideoMode() != MonochromeMode;
  // The platform hands out the text memory of the mode in use, which stands
  // for B000:0000 in mode 7 and B800:0000 in every other mode.
  VideoBuffer = Sys().VideoMemory();
  ScreenColumns = TextColumns;
  ScreenRows = Sys().TextRows();
}

uint8_t DetectDisplay() {
  const DisplayCombination combination = Sys().ReadDisplayCombination();
  if (combination.supported) return DisplayOfCombination(combination.active);

  if (Sys().EgaInformation(NoEgaAnswer) == NoEgaAnswer) {
    // No EGA: the equipment word's initial video mode tells MDA from CGA.
    const uint16_t initialMode = (Sys().EquipmentList() >> 4) & 0x03;
    return initialMode == 0x03 ? display::Mda : display::Cga;
  }
  // An EGA answered: BH is the monitor type, 0 for colour.
  const auto monitor = static_cast<uint8_t>(Sys().EgaInformation(NoEgaAnswer) >> 8);
  return monitor != 0 ? display::EgaMono : display::EgaColour;
}

uint8_t VideoMode() { return Sys().ReadVideoState().mode; }

bool IsColour() { return ColourDisplay && !ForceMono; }

void ReadMachineInfo(MachineInfo& info) {
  info.ModelAddress = 0xF000FFFE;
  info.DateAddress = 0xF000FFF5;
  info.Equipment = Sys().EquipmentList();
  info.Model = Sys().RomModelByte();
  const std::array<uint8_t, 8> date = Sys().RomBiosDate();
  info.BiosDate.assign(date.begin(), date.end());
}

uint8_t FloppyCount() {
  MachineInfo info;
  ReadMachineInfo(info);
  return static_cast<uint8_t>(((info.Equipment >> 6) & 0x03) + 1);
}

uint8_t DriveLetterToNumber(char letter) {
  if (letter >= 'a' && letter <= 'z') return static_cast<uint8_t>(letter - 'a' + 1);
  if (letter >= 'A' && letter <= 'Z') return static_cast<uint8_t>(letter - 'A' + 1);
  return 0;
}

void SetSingleFloppyDrive(uint8_t drive) {
  if (FloppyCount() != 1) return;
  if (drive == 1 || drive == 2) Sys().SetSingleFloppyDrive(static_cast<uint8_t>(drive - 1));
}

bool DriveReady(uint8_t drive) {
  if (FloppyCount() == 1) SetSingleFloppyDrive(drive);
  return Sys().DriveParameterBlock(drive) == 0;
}

}  // namespace tamsel
