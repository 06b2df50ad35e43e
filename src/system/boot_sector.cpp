#include "system/boot_sector.h"

namespace tamsel {

namespace {
uint32_t Word(const uint8_t* p) { return p[0] | (uint32_t{p[1]} << 8); }
uint32_t Long(const uint8_t* p) { return Word(p) | (Word(p + 2) << 16); }
}  // namespace

int32_t DosDiskSize(const uint8_t* bootSector, size_t length) {
  if (bootSector == nullptr || length < 36) return -1;
  uint32_t bytesPerSector = Word(bootSector + 11);
  uint32_t sectorsPerCluster = bootSector[13];
  uint32_t reserved = Word(bootSector + 14);
  uint32_t fats = bootSector[16];
  uint32_t rootEntries = Word(bootSector + 17);
  uint32_t totalSectors = Word(bootSector + 19);
  if (totalSectors == 0) totalSectors = Long(bootSector + 32);
  uint32_t sectorsPerFat = Word(bootSector + 22);

  bool sizeOk = bytesPerSector == 512 || bytesPerSector == 1024 || bytesPerSector == 2048 ||
                bytesPerSector == 4096;
  bool clusterOk = sectorsPerCluster != 0 && (sectorsPerCluster & (sectorsPerCluster - 1)) == 0;
  if (!sizeOk || !clusterOk || fats == 0 || reserved == 0 || sectorsPerFat == 0) return -1;

  uint32_t rootSectors = (rootEntries * 32 + bytesPerSector - 1) / bytesPerSector;
  uint64_t systemSectors = uint64_t{reserved} + uint64_t{fats} * sectorsPerFat + rootSectors;
  if (systemSectors >= totalSectors) return -1;
  uint64_t clusters = (totalSectors - systemSectors) / sectorsPerCluster;
  uint64_t bytes = clusters * sectorsPerCluster * bytesPerSector;
  return bytes > 0x7FFFFFFF ? -1 : static_cast<int32_t>(bytes);
}

}  // namespace tamsel
