/*
 * Reads a FAT boot sector and searches the root directory for an entry that matches a DOS wildcard
 * mask, without asking the operating system. The boot sector's parameter block is checked and
 * turned into the disk's layout: where the root directory starts, how many sectors it fills and
 * how many data clusters follow. The disk size and the drive-parameter status are derived from
 * that layout. A search on a diskette reads the boot sector and then the root directory through
 * the caller's sector reader, and returns the first entry whose name, attributes and the mask
 * agree, with its size.
 */
#include "system/boot_sector.h"

#include <algorithm>
#include <string>
#include <vector>

#include "system/dos_files.h"

namespace tamsel {

namespace {
// Fields are little-endian; Long joins two words, low word first.
uint32_t Word(const uint8_t* p) { return p[0] | (uint32_t{p[1]} << 8); }
uint32_t Long(const uint8_t* p) { return Word(p) | (Word(p + 2) << 16); }

constexpr uint8_t ReadOnlyAttribute = 0x01;
constexpr uint8_t HiddenAttribute = 0x02;
constexpr uint8_t SystemAttribute = 0x04;
constexpr uint8_t VolumeAttribute = 0x08;
constexpr uint8_t DirectoryAttribute = 0x10;
constexpr uint8_t LongNameAttribute = ReadOnlyAttribute | HiddenAttribute | SystemAttribute |
                                      VolumeAttribute;
constexpr uint8_t DeletedMark = 0xE5;
constexpr uint8_t KanjiE5Mark = 0x05;  // a name that really begins with E5h

// "NAME.EXT" of an 8.3 entry, blanks dropped; no dot without an extension.
std::string EntryName(const uint8_t* entry) {
  std::string name;
  for (int i = 0; i < 8 && entry[i] != ' '; ++i) {
    // A first byte of 05h stands for a name that really begins with E5h, because E5h in that place
    // marks a deleted entry.
    name += static_cast<char>(i == 0 && entry[0] == KanjiE5Mark ? DeletedMark : entry[i]);
  }
  std::string extension;
  for (int i = 8; i < 11 && entry[i] != ' '; ++i) extension += static_cast<char>(entry[i]);
  if (!extension.empty()) name += "." + extension;
  return name;
}

// A volume label is one 11-character name; trailing blanks do not count.
std::string LabelName(const uint8_t* entry) {
  // The label takes the name and extension bytes together, with no dot between them.
  std::string label(reinterpret_cast<const char*>(entry), 11);
  while (!label.empty() && label.back() == ' ') label.pop_back();
  return label;
}
}  // namespace

std::optional<BiosParameters> ReadBiosParameters(const uint8_t* bootSector, size_t length) {
  // Needs 36 bytes, enough for the 32-bit sector count at offsets 32 to 35.
  if (bootSector == nullptr || length < 36) return std::nullopt;
  BiosParameters p;
  p.bytesPerSector = Word(bootSector + 11);
  p.sectorsPerCluster = bootSector[13];
  p.reservedSectors = Word(bootSector + 14);
  p.fatCount = bootSector[16];
  p.rootEntries = Word(bootSector + 17);
  p.totalSectors = Word(bootSector + 19);
  // A 16-bit total of 0 means the count is in the 32-bit field at offset 32.
  if (p.totalSectors == 0) p.totalSectors = Long(bootSector + 32);
  p.sectorsPerFat = Word(bootSector + 22);

  bool sizeOk = p.bytesPerSector == 512 || p.bytesPerSector == 1024 ||
                p.bytesPerSector == 2048 || p.bytesPerSector == 4096;
  // Sectors per cluster must be a power of two: 4 & 3 is 0 and passes, while 6 & 5 is 4 and fails.
  bool clusterOk = p.sectorsPerCluster != 0 && (p.sectorsPerCluster & (p.sectorsPerCluster - 1)) == 0;
  if (!sizeOk || !clusterOk || p.fatCount == 0 || p.reservedSectors == 0 || p.sectorsPerFat == 0 ||
      p.rootEntries == 0) {
    return std::nullopt;
  }
  // Rounds the root directory up to whole sectors.
  p.rootSectors = (p.rootEntries * DirectoryEntryBytes + p.bytesPerSector - 1) / p.bytesPerSector;
  uint64_t firstRoot = uint64_t{p.reservedSectors} + uint64_t{p.fatCount} * p.sectorsPerFat;
  uint64_t systemSectors = firstRoot + p.rootSectors;
  // The reserved, FAT and root sectors must leave room for data, or the block is refused.
  if (systemSectors >= p.totalSectors) return std::nullopt;
  p.firstRootSector = static_cast<uint32_t>(firstRoot);
  // Integer division drops any partial cluster at the end.
  p.clusters = static_cast<uint32_t>((p.totalSectors - systemSectors) / p.sectorsPerCluster);
  if (p.clusters == 0) return std::nullopt;
  return p;
}

int32_t DosDiskSize(const uint8_t* bootSector, size_t length) {
  std::optional<BiosParameters> p = ReadBiosParameters(bootSector, length);
  if (!p) return -1;
  // Counts only the data clusters; a size beyond the signed 32-bit range reports -1, as a block
  // that cannot be read does.
  uint64_t bytes = uint64_t{p->clusters} * p->sectorsPerCluster * p->bytesPerSector;
  return bytes > 0x7FFFFFFF ? -1 : static_cast<int32_t>(bytes);
}

uint8_t DosDriveParameterBlock(const uint8_t* bootSector, size_t length) {
  // 0 when the parameter block reads, FFh when it does not.
  return DosDiskSize(bootSector, length) < 0 ? 0xFF : 0;
}

std::optional<std::string_view> DriveSearchMask(std::string_view pattern, uint8_t* drive) {
  // Needs a letter and a colon in either case, with A as drive 1: "c:\*.TXT" gives drive 3 and the
  // mask "*.TXT".
  if (pattern.size() < 2 || pattern[1] != ':') return std::nullopt;
  char letter = pattern[0];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  if (drive != nullptr) *drive = static_cast<uint8_t>(letter - 'A' + 1);
  std::string_view rest = pattern.substr(2);
  while (!rest.empty() && (rest.front() == '\\' || rest.front() == '/')) rest.remove_prefix(1);
  return rest;
}

FindResult FindInRootDirectory(const uint8_t* directory, size_t length, std::string_view mask,
                               uint8_t attributes) {
  if (directory == nullptr) return {dos::NoMoreFiles, 0};
  // Sub-directories of the root are searched by no caller: a mask with a
  // path in it matches nothing here.
  if (mask.find_first_of("\\/") != std::string_view::npos) return {dos::PathNotFound, 0};
  for (size_t at = 0; at + DirectoryEntryBytes <= length; at += DirectoryEntryBytes) {
    const uint8_t* entry = directory + at;
    // A first byte of 0 marks an entry never used, and the search ends there.
    if (entry[0] == 0) break;  // never used: nothing follows
    if (entry[0] == DeletedMark) continue;
    uint8_t attr = entry[11];
    bool volumeEntry = (attr & VolumeAttribute) != 0;  // labels and long-name parts
    // Entries with the volume bit are seen only when the caller asks for that bit.
    if (volumeEntry && (attributes & VolumeAttribute) == 0) continue;
    uint8_t special = attr & (HiddenAttribute | SystemAttribute | DirectoryAttribute);
    // A hidden, system or directory entry matches only when each of its bits is among the caller's
    // attributes; a hidden file needs 02h.
    if (!volumeEntry && (special & ~attributes) != 0) continue;
    // Entries with all four low bits set are long-name parts and are named like files; other
    // volume entries are labels.
    bool label = volumeEntry && (attr & LongNameAttribute) != LongNameAttribute;
    std::string name = label ? LabelName(entry) : EntryName(entry);
    if (!DosWildcardMatch(mask, name)) continue;
    // Directories and volume entries report size 0; files report the 32-bit size at offset 28.
    uint32_t size = (attr & (DirectoryAttribute | VolumeAttribute)) != 0 ? 0 : Long(entry + 28);
    // Only the first match is returned.
    return {0, static_cast<int32_t>(size)};
  }
  return {dos::NoMoreFiles, 0};
}

FindResult FindOnDiskette(const SectorReader& read, std::string_view mask, uint8_t attributes) {
  std::vector<uint8_t> boot(SectorBytes, 0);
  if (read(0, 1, boot.data()) != 0) return {dos::PathNotFound, 0};
  std::optional<BiosParameters> p = ReadBiosParameters(boot.data(), boot.size());
  if (!p) return {dos::PathNotFound, 0};
  // Converts the filesystem's sectors into the reader's units of SectorBytes.
  uint64_t firstSector = uint64_t{p->firstRootSector} * p->bytesPerSector / SectorBytes;
  uint64_t sectors = uint64_t{p->rootSectors} * p->bytesPerSector / SectorBytes;
  // The reader takes a 16-bit start and count, so a directory beyond that reach is refused.
  if (firstSector + sectors > 0xFFFF) return {dos::PathNotFound, 0};
  std::vector<uint8_t> directory(static_cast<size_t>(sectors) * SectorBytes, 0);
  // Whatever part of the directory could be read is searched: a file found
  // there is better reported than missed.
  if (read(static_cast<uint16_t>(firstSector), static_cast<uint16_t>(sectors), directory.data()) ==
      dos::DiskNotReady) {
    return {dos::PathNotFound, 0};
  }
  // Stops at the declared entry count, so the padding in the last sector is not searched.
  size_t length = std::min<size_t>(directory.size(), size_t{p->rootEntries} * DirectoryEntryBytes);
  return FindInRootDirectory(directory.data(), length, mask, attributes);
}

}  // namespace tamsel
