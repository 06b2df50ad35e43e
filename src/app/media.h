// Diskette types: the DOS disk size or swap-file size that selects each, the
// sectors to copy, the size a target must report, and the copy box.
#pragma once

#include <cstdint>
#include <string>

namespace tamsel {

// Sources of the size that ClassifyMedia examines.
inline constexpr uint8_t FromSwapFile = 1;
inline constexpr uint8_t FromDrive = 2;

// Sets MediaType and TargetDiskSize from a size. Type 5 (unsupported) for a
// size no diskette type gives, -1 (no diskette) included.
void ClassifyMediaSize(int32_t size);
// Source 1: the size of the swap file; source 2: the DOS disk size of the
// drive DriveNumber, which is also kept in LastDiskSize.
void ClassifyMedia(uint8_t source);
// The type whose whole image, as the swap file holds it, has size bytes;
// type 5 (unsupported) for any other size, a diskette's DOS size included.
uint8_t TypeOfWholeImage(int32_t size);
// Sectors of a whole image of the media type; 0 for type 5.
uint16_t SectorsOfType(uint8_t type);
// The titles over the writing bar while a target of the type is written and
// while it is read back; empty for type 5.
std::string WritingTitleOf(uint8_t type);
std::string VerifyingTitleOf(uint8_t type);
// The type as people call it ("1.44M"); empty for type 5.
std::string TypeNameOf(uint8_t type);
// Draws the copy box with its two progress panels and the texts of the media
// type, sets ChunkSectors to 120 and TotalSectors from MediaType.
void DrawCopyBox();

}  // namespace tamsel
