// Machine, display and drive detection.
#pragma once

#include <cstdint>
#include <string>

namespace tamsel {

// Codes of DisplayType.
namespace display {
inline constexpr uint8_t None = 0;
inline constexpr uint8_t Mda = 1;
inline constexpr uint8_t Cga = 2;
inline constexpr uint8_t McgaMono = 3;
inline constexpr uint8_t McgaColour = 4;
inline constexpr uint8_t EgaMono = 5;
inline constexpr uint8_t EgaColour = 6;
inline constexpr uint8_t VgaMono = 7;
inline constexpr uint8_t VgaColour = 8;
}  // namespace display

// Module state, filled by DetectionInit.
extern uint8_t DisplayType;
extern uint8_t* VideoBuffer;  // the platform's text video memory
extern bool ColourDisplay;    // the video mode is not 7
extern bool ForceMono;
extern uint8_t ScreenColumns;  // 80
extern uint8_t ScreenRows;     // text rows at start-up

struct MachineInfo {
  uint32_t ModelAddress = 0xF000FFFE;  // segment:offset
  uint32_t DateAddress = 0xF000FFF5;
  uint16_t Equipment = 0;
  uint8_t Model = 0;
  std::string BiosDate;  // 8 characters
};

void DetectionInit();
uint8_t DetectDisplay();
uint8_t VideoMode();
bool IsColour();
void ReadMachineInfo(MachineInfo& info);
uint8_t FloppyCount();
// "A" = 1 to "Z" = 26 in either case; 0 for any other character.
uint8_t DriveLetterToNumber(char letter);
// With one floppy drive: drive 1 stores 0 and drive 2 stores 1 in the
// single-floppy byte; anything else changes nothing.
void SetSingleFloppyDrive(uint8_t drive);
bool DriveReady(uint8_t drive);

}  // namespace tamsel
