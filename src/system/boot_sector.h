// What DOS makes of a diskette's boot sector and root directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "system/platform.h"

namespace tamsel {

inline constexpr int SectorBytes = 512;
inline constexpr int DirectoryEntryBytes = 32;

// The BIOS parameter block of a boot sector with the figures DOS derives
// from it. Sector numbers count in the diskette's own sector size.
struct BiosParameters {
  uint32_t bytesPerSector = 0;
  uint32_t sectorsPerCluster = 0;
  uint32_t reservedSectors = 0;
  uint32_t fatCount = 0;
  uint32_t rootEntries = 0;
  uint32_t totalSectors = 0;
  uint32_t sectorsPerFat = 0;
  uint32_t firstRootSector = 0;  // reserved sectors plus the FATs
  uint32_t rootSectors = 0;      // sectors the root directory takes
  uint32_t clusters = 0;         // clusters of the data area
};

// The parameter block of a first sector, or nothing when the sector holds no
// usable one (an unformatted or foreign diskette, or a damaged block).
std::optional<BiosParameters> ReadBiosParameters(const uint8_t* bootSector, size_t length);

// The DOS disk size (total bytes of the data area) of a diskette whose first
// sector is given, from its BIOS parameter block; -1 when the sector holds no
// usable parameter block (an unformatted or foreign diskette).
int32_t DosDiskSize(const uint8_t* bootSector, size_t length);

// DOS function 32h for a diskette whose first sector is given: 0 when DOS
// could build a drive parameter block from it, 0FFh when not.
uint8_t DosDriveParameterBlock(const uint8_t* bootSector, size_t length);

// The name part of a search pattern for a drive's root directory: "A:\*.*"
// gives "*.*". Nothing when the pattern names no drive.
std::optional<std::string_view> DriveSearchMask(std::string_view pattern, uint8_t* drive);

// Find first in a FAT root directory held in memory, as DOS searches it:
// the search ends at the first never-used entry, deleted entries are skipped,
// long-name entries and the volume label count only when the mask holds the
// volume bit, hidden, system and directory entries only when the mask holds
// their bits, and names match the mask with DOS wildcards.
FindResult FindInRootDirectory(const uint8_t* directory, size_t length, std::string_view mask,
                               uint8_t attributes);

// Reads `count` 512-byte sectors from `first` into the buffer: 0, or the
// absolute disk error (the buffer then holds zeros where nothing was read).
using SectorReader = std::function<uint16_t(uint16_t first, uint16_t count, uint8_t* buffer)>;

// Find first on a diskette ("A:\*.*" and the like): reads its boot sector
// and root directory through `read` and searches the directory. A diskette
// that cannot be read or holds no usable parameter block gives error 3.
FindResult FindOnDiskette(const SectorReader& read, std::string_view mask, uint8_t attributes);

}  // namespace tamsel
