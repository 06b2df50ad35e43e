/*
 * Defines the shared variables with the values they have at load. ResetState puts each of them
 * back to that value, and ParamStr reads the saved command line. StartUp calls ResetState before
 * it stores CommandLine, so the parameters must be stored after the reset.
 */
#include "app/state.h"

namespace tamsel {

SettingsRecord* Settings = nullptr;
bool SoundOn = true;
bool OverwriteCheck = true;
bool BlinkSwitched = false;
bool SwapFileOpen = false;
FileHandle SwapFile = 0;
char DriveLetter = 0;
int16_t DriveNumber = 0;
int16_t CopiesRequested = 0;
int16_t ErrorCode = 0;
SystemError ErrorCause;
int16_t ErrorCauseCode = 0;
int16_t DialogResult = 0;
uint8_t MediaType = 0;
int32_t TargetDiskSize = 0;
int32_t LastDiskSize = 0;
uint16_t ChunkSectors = 0;
uint16_t TotalSectors = 0;
uint16_t CurrentSector = 0;
// 61440 bytes: 120 sectors of 512 bytes.
std::array<uint8_t, CopyBufferSize> CopyBuffer{};
int32_t WriteStart = 0;
int32_t WriteEnd = 0;
int32_t WriteSeconds = 0;
int32_t DisksPerHour = 0;
bool VerifyAfterWrite = false;
uint32_t UnreadableSectors = 0;
uint32_t SectorsNotWritten = 0;
bool TargetVerified = false;
uint16_t TargetsBegun = 0;
uint16_t CopiesWritten = 0;
uint16_t CopiesVerified = 0;
uint16_t CopiesIncomplete = 0;
std::array<uint8_t, CopyBufferSize> VerifyBuffer{};
ImageFingerprint Fingerprint;
uint32_t LostImageSectors = 0;
MediumIdentity SourceMedium;
uint8_t TargetPhase = phase::None;
bool RunFailed = false;
uint16_t CopiesSalvaged = 0;
std::string SourceName;
bool LogWarningShown = false;
uint16_t LogRecordsLost = 0;
uint8_t CopiesLeft = 0;
uint8_t CopiesAtStart = 0;
uint8_t ExtraCopies = 0;
std::vector<std::string> CommandLine;

// The index is 1-based. With CommandLine {"A:", "5"}, ParamStr(2) gives "5", while ParamStr(0) and
// ParamStr(3) give an empty string.
std::string ParamStr(size_t n) {
  return n >= 1 && n <= CommandLine.size() ? CommandLine[n - 1] : std::string();
}

// Each assignment mirrors an initialiser above. A variable added to the state must be added to
// both lists, or a second StartUp in the same process inherits its old value.
void ResetState() {
  // The pointer is dropped without freeing; StartUp frees any record first.
  Settings = nullptr;
  SoundOn = true;
  OverwriteCheck = true;
  BlinkSwitched = false;
  SwapFileOpen = false;
  SwapFile = 0;
  DriveLetter = 0;
  DriveNumber = 0;
  CopiesRequested = 0;
  ErrorCode = 0;
  ErrorCause = {};
  ErrorCauseCode = 0;
  DialogResult = 0;
  MediaType = 0;
  TargetDiskSize = 0;
  LastDiskSize = 0;
  ChunkSectors = 0;
  TotalSectors = 0;
  CurrentSector = 0;
  CopyBuffer.fill(0);
  WriteStart = 0;
  WriteEnd = 0;
  WriteSeconds = 0;
  DisksPerHour = 0;
  VerifyAfterWrite = false;
  UnreadableSectors = 0;
  SectorsNotWritten = 0;
  TargetVerified = false;
  TargetsBegun = 0;
  CopiesWritten = 0;
  CopiesVerified = 0;
  CopiesIncomplete = 0;
  VerifyBuffer.fill(0);
  Fingerprint = ImageFingerprint();
  LostImageSectors = 0;
  SourceMedium = MediumIdentity();
  TargetPhase = phase::None;
  RunFailed = false;
  CopiesSalvaged = 0;
  SourceName.clear();
  LogWarningShown = false;
  LogRecordsLost = 0;
  CopiesLeft = 0;
  CopiesAtStart = 0;
  ExtraCopies = 0;
  CommandLine.clear();
}

}  // namespace tamsel
