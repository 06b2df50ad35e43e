// What DOS makes of a diskette: its size and parameter block from the boot
// sector, and the directory search on its root directory. Boot sectors and
// directories are made by hand here, damaged ones among them.
#include "system/boot_sector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace tamsel {
namespace {

// Parameter-block fields in the order the test tables fill them positionally: bytesPerSector,
// perCluster, reserved, fats, rootEntries, sectors, bigSectors, perFat. Reordering them would
// shift every row. The defaults give the 1.44M layout.
struct Layout {
  uint16_t bytesPerSector = 512;
  uint8_t perCluster = 1;
  uint16_t reserved = 1;
  uint8_t fats = 2;
  uint16_t rootEntries = 224;
  uint16_t sectors = 2880;
  uint32_t bigSectors = 0;  // the 32-bit count, used when `sectors` is 0
  uint16_t perFat = 9;
};

// Writes each field little-endian into a zeroed sector at its offset: 11 bytes per sector, 13
// sectors per cluster, 14 reserved, 16 FATs, 17 root entries, 19 the 16-bit count, 22 sectors per
// FAT and 32 the 32-bit count. Writing index 511 needs SectorBytes of at least 512.
std::vector<uint8_t> BootSector(const Layout& l) {
  std::vector<uint8_t> s(SectorBytes, 0);
  // Writes the low byte first: 2880 (0B40h) stores 40h at `at` and 0Bh after it.
  auto word = [&](int at, uint16_t v) {
    s[at] = static_cast<uint8_t>(v);
    s[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  s[0] = 0xEB;
  s[1] = 0x3C;
  s[2] = 0x90;
  word(11, l.bytesPerSector);
  s[13] = l.perCluster;
  word(14, l.reserved);
  s[16] = l.fats;
  word(17, l.rootEntries);
  word(19, l.sectors);
  s[21] = 0xF0;
  word(22, l.perFat);
  word(32, static_cast<uint16_t>(l.bigSectors));
  word(34, static_cast<uint16_t>(l.bigSectors >> 16));
  s[510] = 0x55;
  s[511] = 0xAA;
  return s;
}

// The expected size is the data area in whole clusters. For 1.44M, the root takes 224 × 32 / 512 =
// 14 sectors starting at 1 + 2 × 9 = 19, so data begins at 33. That leaves 2847 one-sector
// clusters, and 2847 × 512 = 1457664.
TEST(BootSector, DiskSizeOfTheFiveDosFormats) {
  struct Case {
    const char* name;
    Layout layout;
    int32_t size;
    uint32_t firstRoot;
    uint32_t rootSectors;
  };
  // In 'odd data area' data begins at sector 4, so 99 / 4 gives 24 clusters of 2048 bytes, 49152
  // in all, and 3 sectors are dropped.
  const std::vector<Case> cases = {
      {"360K", {512, 2, 1, 2, 112, 720, 0, 2}, 362496, 5, 7},
      {"720K", {512, 2, 1, 2, 112, 1440, 0, 3}, 730112, 7, 7},
      {"1.2M", {512, 1, 1, 2, 224, 2400, 0, 7}, 1213952, 15, 14},
      {"1.44M", {512, 1, 1, 2, 224, 2880, 0, 9}, 1457664, 19, 14},
      {"2.88M", {512, 2, 1, 2, 240, 5760, 0, 9}, 2931712, 19, 15},
      // The same 1.44M layout with its count in the 32-bit field.
      {"1.44M, 32-bit count", {512, 1, 1, 2, 224, 0, 2880, 9}, 1457664, 19, 14},
      // Clusters are whole: the rest of the data area does not count.
      {"odd data area", {512, 4, 1, 2, 16, 103, 0, 1}, 49152, 3, 1},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> sector = BootSector(c.layout);
    EXPECT_EQ(DosDiskSize(sector.data(), sector.size()), c.size) << c.name;
    EXPECT_EQ(DosDriveParameterBlock(sector.data(), sector.size()), 0) << c.name;
    auto p = ReadBiosParameters(sector.data(), sector.size());
    ASSERT_TRUE(p.has_value()) << c.name;
    EXPECT_EQ(p->firstRootSector, c.firstRoot) << c.name;
    EXPECT_EQ(p->rootSectors, c.rootSectors) << c.name;
  }
}

// Each row breaks one field of a 1.44M layout. In 'system area fills the disk', 1 + 18 + 14 = 33
// sectors come before the data on a 33-sector disk. 'huge 32-bit count' would give far more bytes
// than an int32_t holds.
TEST(BootSector, DamagedOrForeignParameterBlocksGiveNoSize) {
  struct Case {
    const char* name;
    Layout layout;
  };
  const std::vector<Case> cases = {
      {"bytes per sector 0", {0, 1, 1, 2, 224, 2880, 0, 9}},
      {"bytes per sector 500", {500, 1, 1, 2, 224, 2880, 0, 9}},
      {"sectors per cluster 0", {512, 0, 1, 2, 224, 2880, 0, 9}},
      {"sectors per cluster 3", {512, 3, 1, 2, 224, 2880, 0, 9}},
      {"no reserved sector", {512, 1, 0, 2, 224, 2880, 0, 9}},
      {"no FAT", {512, 1, 1, 0, 224, 2880, 0, 9}},
      {"FAT of no sectors", {512, 1, 1, 2, 224, 2880, 0, 0}},
      {"no root directory", {512, 1, 1, 2, 0, 2880, 0, 9}},
      {"no sectors at all", {512, 1, 1, 2, 224, 0, 0, 9}},
      {"system area fills the disk", {512, 1, 1, 2, 224, 33, 0, 9}},
      {"FATs larger than the disk", {512, 1, 1, 255, 224, 2880, 0, 0xFFFF}},
      {"huge 32-bit count", {4096, 128, 1, 2, 224, 0, 0xFFFFFFFF, 9}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> sector = BootSector(c.layout);
    EXPECT_EQ(DosDiskSize(sector.data(), sector.size()), -1) << c.name;
    // Any block that DosDiskSize rejects must also make DosDriveParameterBlock nonzero, just as
    // the valid blocks above give 0.
    EXPECT_NE(DosDriveParameterBlock(sector.data(), sector.size()), 0) << c.name;
  }
  std::vector<uint8_t> blank(SectorBytes, 0);
  EXPECT_EQ(DosDiskSize(blank.data(), blank.size()), -1);
  std::vector<uint8_t> good = BootSector({});
  // 35 bytes end inside the 32-bit count at bytes 32 to 35. The 16-bit count is 2880, so that
  // field is not needed, yet the short buffer still gives -1.
  EXPECT_EQ(DosDiskSize(good.data(), 35), -1);  // cut before the 32-bit count
  EXPECT_EQ(DosDiskSize(nullptr, SectorBytes), -1);
}

// A root directory of 32-byte entries built by hand.
class Directory {
 public:
  // Pads the name with spaces to the 8 + 3 bytes of an entry, so 'A       TXT' puts TXT in the
  // extension, and cuts longer names at 11. The attribute goes at byte 11 and the size
  // little-endian at 28 to 31, with the rest 0. Returns *this so calls can chain.
  Directory& Add(std::string name11, uint8_t attr, uint32_t size = 0) {
    name11.resize(11, ' ');
    std::vector<uint8_t> entry(32, 0);
    std::memcpy(entry.data(), name11.data(), 11);
    entry[11] = attr;
    for (int i = 0; i < 4; ++i) entry[28 + i] = static_cast<uint8_t>(size >> (8 * i));
    bytes_.insert(bytes_.end(), entry.begin(), entry.end());
    return *this;
  }
  // Sets the first name byte to any value, such as E5h or 00h, ahead of the padded rest.
  Directory& Raw(uint8_t first, std::string rest, uint8_t attr, uint32_t size = 0) {
    Add(std::string(1, static_cast<char>(first)) + rest, attr, size);
    return *this;
  }
  std::vector<uint8_t>& Bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

constexpr uint8_t ReadOnly = 0x01, Hidden = 0x02, System = 0x04, Label = 0x08, Dir = 0x10,
                  Archive = 0x20, LongName = 0x0F;

// A label or long-name part is missed with AnyFileNoLabel and found with AnyEntry. Hidden, System
// and Dir entries are missed when the attributes lack their bit. A first byte of E5h skips an
// entry, 00h ends the search, and 05h stands for E5h, here matched by '?'. A found directory
// reports size 0 even though its entry holds 99.
TEST(RootDirectorySearch, EntriesCountAsDosCountsThem) {
  struct Case {
    const char* name;
    Directory directory;
    const char* mask;
    uint8_t attributes;
    bool found;
    int32_t size;
  };
  std::vector<Case> cases = {
      {"an empty directory", Directory(), "*.*", dos::AnyEntry, false, 0},
      {"a plain file", Directory().Add("README", Archive, 1234), "*.*", dos::AnyFileNoLabel, true,
       1234},
      {"a read-only file", Directory().Add("A       TXT", ReadOnly, 7), "*.*", dos::AnyFileNoLabel,
       true, 7},
      {"only a label, mask without the volume bit", Directory().Add("MYDISK", Label), "*.*",
       dos::AnyFileNoLabel, false, 0},
      {"only a label, mask with the volume bit", Directory().Add("MYDISK", Label), "*.*",
       dos::AnyEntry, true, 0},
      {"a label longer than eight letters", Directory().Add("BACKUPDISK1", Label), "BACKUPDISK1",
       dos::AnyEntry, true, 0},
      {"a long-name part without the volume bit",
       Directory().Raw(0x41, "README", LongName), "*.*", dos::AnyFileNoLabel, false, 0},
      {"a long-name part with the volume bit", Directory().Raw(0x41, "README", LongName),
       "*.*", dos::AnyEntry, true, 0},
      {"a deleted file", Directory().Raw(0xE5, "EADME", Archive, 9), "*.*", dos::AnyEntry, false,
       0},
      {"a deleted file before a live one",
       Directory().Raw(0xE5, "EADME", Archive, 9).Add("LIVE", Archive, 5), "*.*", dos::AnyEntry,
       true, 5},
      {"the end mark hides what follows",
       Directory().Raw(0x00, "", 0).Add("AFTER", Archive, 5), "*.*", dos::AnyEntry, false, 0},
      {"a name beginning with E5h", Directory().Raw(0x05, "ABC", Archive, 3), "?ABC",
       dos::AnyEntry, true, 3},
      {"a hidden file, mask with hidden", Directory().Add("H", Hidden, 2), "*.*",
       dos::AnyFileNoLabel, true, 2},
      {"a hidden file, mask without hidden", Directory().Add("H", Hidden, 2), "*.*", 0x01, false,
       0},
      {"a system file, mask without system", Directory().Add("S", System, 2), "*.*", 0x02, false,
       0},
      {"a directory, mask without the bit", Directory().Add("SUB", Dir), "*.*", 0x07, false, 0},
      {"a directory, mask with the bit", Directory().Add("SUB", Dir, 99), "*.*", 0x17, true, 0},
      {"names match in either case", Directory().Add("WQ      INI", Archive, 103), "wq.ini",
       dos::AnyEntry, true, 103},
      {"a name that does not match", Directory().Add("WQ      INI", Archive, 103), "*.TXT",
       dos::AnyEntry, false, 0},
      {"the first match gives the size",
       Directory().Add("A       TXT", Archive, 1).Add("B       INI", Archive, 2), "*.INI",
       dos::AnyEntry, true, 2},
      {"a mask with a path in it", Directory().Add("README", Archive, 1), "SUB\\*.*",
       dos::AnyEntry, false, 0},
  };
  // Non-const because Bytes() is non-const, which is why `cases` is not const.
  for (Case& c : cases) {
    std::vector<uint8_t>& bytes = c.directory.Bytes();
    FindResult r = FindInRootDirectory(bytes.data(), bytes.size(), c.mask, c.attributes);
    EXPECT_EQ(r.error == 0, c.found) << c.name;
    if (c.found) {
      EXPECT_EQ(r.size, c.size) << c.name;
    }
  }
}

// Entries are 32 bytes: 31 bytes hold no entry and find nothing, while 32 bytes hold README. Null
// data finds nothing even with a length.
TEST(RootDirectorySearch, CutOrMissingDirectoriesFindNothing) {
  Directory d;
  d.Add("README", Archive, 1);
  std::vector<uint8_t>& bytes = d.Bytes();
  EXPECT_NE(FindInRootDirectory(bytes.data(), 31, "*.*", dos::AnyEntry).error, 0);
  EXPECT_EQ(FindInRootDirectory(bytes.data(), 32, "*.*", dos::AnyEntry).error, 0);
  EXPECT_NE(FindInRootDirectory(nullptr, 64, "*.*", dos::AnyEntry).error, 0);
}

// A drive is a letter in either case followed by a colon, with A being 1. The mask drops the slash
// or backslash after the colon. '1:' and a bare 'A' give no mask.
TEST(DriveSearch, PatternsNamingADrive) {
  struct Case {
    const char* pattern;
    bool drive;
    uint8_t number;
    const char* mask;
  };
  for (const Case& c : std::vector<Case>{{"A:\\*.*", true, 1, "*.*"},
                                         {"b:*.*", true, 2, "*.*"},
                                         {"B:/WQ.INI", true, 2, "WQ.INI"},
                                         {"README", false, 0, ""},
                                         {"_Temp.%_%", false, 0, ""},
                                         {"1:\\*.*", false, 0, ""},
                                         {"A", false, 0, ""}}) {
    uint8_t number = 0;
    auto mask = DriveSearchMask(c.pattern, &number);
    EXPECT_EQ(mask.has_value(), c.drive) << c.pattern;
    if (c.drive) {
      EXPECT_EQ(*mask, c.mask) << c.pattern;
      EXPECT_EQ(number, c.number) << c.pattern;
    }
  }
}

// A diskette in memory read through the sector reader, with sectors that fail.
struct FakeDiskette {
  std::vector<uint8_t> image;
  std::vector<uint16_t> bad;

  // The lambda captures this, so the FakeDiskette must outlive it, and later changes to image or
  // bad are seen.
  SectorReader Reader() {
    return [this](uint16_t first, uint16_t count, uint8_t* buffer) -> uint16_t {
      uint16_t error = 0;
      // Counting in 32 bits keeps first + count from wrapping: first 65535 with count 2 ends at
      // 65537.
      for (uint32_t s = first; s < uint32_t{first} + count; ++s) {
        uint8_t* out = buffer + size_t(s - first) * SectorBytes;
        // Sectors listed in bad or reaching past the image fail: in an 8-sector image, sector 8
        // needs bytes up to 9 × 512. Each failed sector reads as zeros and the rest are still
        // read. The call returns DiskBadSectors if any sector failed.
        bool failed = (s + 1) * SectorBytes > image.size() ||
                      std::find(bad.begin(), bad.end(), s) != bad.end();
        if (failed) {
          std::memset(out, 0, SectorBytes);
          if (error == 0) error = dos::DiskBadSectors;
        } else {
          std::memcpy(out, image.data() + size_t(s) * SectorBytes, SectorBytes);
        }
      }
      return error;
    };
  }
};

TEST(DisketteSearch, ReadsTheRootDirectoryWhereTheBootSectorPutsIt) {
  // 720K: the root directory starts at sector 7 and takes 7 sectors.
  FakeDiskette disk;
  std::vector<uint8_t> boot = BootSector({512, 2, 1, 2, 112, 1440, 0, 3});
  disk.image.assign(1440 * SectorBytes, 0);
  std::copy(boot.begin(), boot.end(), disk.image.begin());
  // Everything past the boot sector is zero, so the root's first entry is the end mark.
  EXPECT_NE(FindOnDiskette(disk.Reader(), "*.*", dos::AnyFileNoLabel).error, 0);

  // A file in the second sector of the directory, after a label.
  Directory first;
  first.Add("LABEL", Label);
  std::copy(first.Bytes().begin(), first.Bytes().end(), disk.image.begin() + 7 * SectorBytes);
  // Entry 0 keeps the label and entries 1 to 15 become deleted. 16 × 32 = 512 fills the sector, so
  // finding DATA BIN means reading on into sector 8 and skipping the label.
  for (int i = 0; i < 16; ++i) {  // the first sector full of deleted entries
    if (i > 0) disk.image[7 * SectorBytes + i * 32] = 0xE5;
  }
  Directory second;
  second.Add("DATA    BIN", Archive, 4096);
  std::copy(second.Bytes().begin(), second.Bytes().end(), disk.image.begin() + 8 * SectorBytes);
  FindResult r = FindOnDiskette(disk.Reader(), "*.*", dos::AnyFileNoLabel);
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(r.size, 4096);

  // An unreadable directory sector reads as zeros: the search ends there.
  disk.bad = {8};
  // Sector 7 still reads, but it holds only the label and deleted entries.
  EXPECT_NE(FindOnDiskette(disk.Reader(), "*.*", dos::AnyFileNoLabel).error, 0);
  // An unreadable boot sector or a foreign one: nothing is found.
  disk.bad = {0};
  EXPECT_NE(FindOnDiskette(disk.Reader(), "*.*", dos::AnyEntry).error, 0);
  disk.bad.clear();
  // Byte 13 is sectors per cluster; 0 fails as it does in the damaged rows.
  disk.image[13] = 0;
  EXPECT_NE(FindOnDiskette(disk.Reader(), "*.*", dos::AnyEntry).error, 0);
  // A diskette shorter than its parameter block says.
  disk.image[13] = 2;
  // Sector 8, which holds the file, now lies past the image and fails, though the boot sector
  // still claims 1440 sectors.
  disk.image.resize(8 * SectorBytes);
  EXPECT_NE(FindOnDiskette(disk.Reader(), "*.*", dos::AnyFileNoLabel).error, 0);
}

}  // namespace
}  // namespace tamsel
