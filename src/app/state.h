// The duplicator's state: one set of module-level variables that start-up,
// the settings, the media classification, the copy engine and the dialogs
// read and write.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/digest.h"
#include "system/platform.h"

namespace tamsel {

// Offsets of the colour words in the settings record of WQ.INI.
namespace settings {
inline constexpr size_t RecordSize = 103;
inline constexpr size_t Panel = 0;
inline constexpr size_t Box = 2;
inline constexpr size_t Accent = 4;
inline constexpr size_t Highlight = 6;
inline constexpr size_t Title = 8;
inline constexpr size_t Select = 10;
inline constexpr size_t Back = 12;
}  // namespace settings

// The parent program's settings record, 103 bytes as the file holds it. Each
// colour is a little-endian word whose low byte is the screen attribute; the
// bytes from offset 14 on belong to the parent and are kept unchanged.
struct SettingsRecord {
  std::array<uint8_t, settings::RecordSize> bytes{};

  uint16_t Word(size_t offset) const {
    return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
  }
  void SetWord(size_t offset, uint16_t value) {
    bytes[offset] = static_cast<uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
  }
  uint8_t PanelColour() const { return bytes[settings::Panel]; }
  uint8_t BoxColour() const { return bytes[settings::Box]; }
  uint8_t AccentColour() const { return bytes[settings::Accent]; }
  uint8_t HighlightColour() const { return bytes[settings::Highlight]; }
  uint8_t TitleColour() const { return bytes[settings::Title]; }
  uint8_t SelectColour() const { return bytes[settings::Select]; }
  uint8_t BackColour() const { return bytes[settings::Back]; }
};
static_assert(sizeof(SettingsRecord) == settings::RecordSize);

inline constexpr const char* SwapFileName = "_Temp.%_%";
inline constexpr const char* SettingsFileName = "WQ.INI";
inline constexpr uint16_t SectorSize = 512;
inline constexpr uint16_t SectorsPerChunk = 120;
inline constexpr size_t CopyBufferSize = size_t{SectorsPerChunk} * SectorSize;  // 61440

// Media type codes.
namespace media {
inline constexpr uint8_t K360 = 0;
inline constexpr uint8_t M12 = 1;
inline constexpr uint8_t K720 = 2;
inline constexpr uint8_t M144 = 3;
inline constexpr uint8_t M288 = 4;
inline constexpr uint8_t Unsupported = 5;
}  // namespace media

extern SettingsRecord* Settings;
extern bool SoundOn;
extern bool OverwriteCheck;
extern bool BlinkSwitched;
extern bool SwapFileOpen;
extern FileHandle SwapFile;
extern char DriveLetter;
extern int16_t DriveNumber;
extern int16_t CopiesRequested;
extern int16_t ErrorCode;
// What the system said about the failure in ErrorCode when it came from a
// drive or file service, and the ErrorCode it came with; code 0 when the
// system gave no reason.
extern SystemError ErrorCause;
extern int16_t ErrorCauseCode;
extern int16_t DialogResult;
extern uint8_t MediaType;
extern int32_t TargetDiskSize;
extern int32_t LastDiskSize;
extern uint16_t ChunkSectors;
extern uint16_t TotalSectors;
extern uint16_t CurrentSector;
extern std::array<uint8_t, CopyBufferSize> CopyBuffer;
extern int32_t WriteStart;
extern int32_t WriteEnd;
extern int32_t WriteSeconds;
extern int32_t DisksPerHour;
// What the copies came to. UnreadableSectors belongs to the swap file: the
// sectors of its image that could not be read from the source (zeros stand
// there). SectorsNotWritten and TargetVerified belong to the last target.
extern bool VerifyAfterWrite;
extern uint32_t UnreadableSectors;
extern uint32_t SectorsNotWritten;
extern bool TargetVerified;
// Targets whose write has started in this run; the one being written is
// the copy of that number.
extern uint16_t TargetsBegun;
// Targets written in this run, those read back and found equal, and those
// left with sectors not written.
extern uint16_t CopiesWritten;
extern uint16_t CopiesVerified;
extern uint16_t CopiesIncomplete;
// The target read back for verifying, one chunk at a time.
extern std::array<uint8_t, CopyBufferSize> VerifyBuffer;
// The image in the swap file as it went in (or as it was first read in full
// under DOITAGAIN): the SHA-256 of every chunk, the chunks that never
// reached the swap file (the targets get zeros there), and the SHA-256 of
// the whole image in hexadecimal. Every later read of the swap file is
// checked against it.
inline constexpr size_t MaxChunks = 48;  // a 2.88M diskette
struct ImageFingerprint {
  bool known = false;
  std::array<Sha256Digest, MaxChunks> chunks{};
  std::array<bool, MaxChunks> lost{};
  std::string sha256;
};
extern ImageFingerprint Fingerprint;
// Sectors of the image that are not the source's because the swap file
// could not be written (UnreadableSectors counts those the drive could not
// read). Either makes the image incomplete.
extern uint32_t LostImageSectors;
// The diskette the image was read from in this run; not present under
// DOITAGAIN.
extern MediumIdentity SourceMedium;
// The target pass under way, so that a run cut short still counts it.
namespace phase {
inline constexpr uint8_t None = 0;
inline constexpr uint8_t Writing = 1;    // its first chunk has been written
inline constexpr uint8_t Verifying = 2;  // written and flushed, being read back
}  // namespace phase
extern uint8_t TargetPhase;
// A copy error was ended with Abort, or the run could not copy at all.
extern bool RunFailed;
// Targets written from an image that lacks sectors of the source.
extern uint16_t CopiesSalvaged;
// What the swap file's image was read from in this run: the drive's image
// file or device, or under DOITAGAIN the swap file itself; empty when not
// known.
extern std::string SourceName;
// The duplication log could not be written and the user was told so once;
// the records that could not be written to it in this run.
extern bool LogWarningShown;
extern uint16_t LogRecordsLost;
extern uint8_t CopiesLeft;
extern uint8_t CopiesAtStart;
extern uint8_t ExtraCopies;

// The command-line parameters, without the program's name.
extern std::vector<std::string> CommandLine;

// The n-th command-line parameter (1 = first), empty when there is none.
std::string ParamStr(size_t n);

// Puts every variable back to the value it has when the program is loaded.
void ResetState();

}  // namespace tamsel
