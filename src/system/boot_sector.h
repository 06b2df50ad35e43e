// What DOS makes of a diskette's boot sector.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tamsel {

inline constexpr int SectorBytes = 512;

// The DOS disk size (total bytes of the data area) of a diskette whose first
// sector is given, from its BIOS parameter block; -1 when the sector holds no
// usable parameter block (an unformatted or foreign diskette).
int32_t DosDiskSize(const uint8_t* bootSector, size_t length);

}  // namespace tamsel
