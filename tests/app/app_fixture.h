// Shared pieces of the duplicator's tests: formatted diskette images of the
// five types, root-directory entries, and a fixture whose program state is
// fresh for every test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/state.h"
#include "support/library.h"
#include "support/memory_platform.h"

namespace tamsel {

// A diskette geometry as DOS formats it.
struct Geometry {
  uint16_t totalSectors;
  uint8_t sectorsPerCluster;
  uint16_t rootEntries;
  uint16_t sectorsPerFat;
  uint8_t mediaByte;
  int32_t dosSize;  // what DOS reports for the formatted diskette
};

inline constexpr Geometry Floppy360{720, 2, 112, 2, 0xFD, 362496};
inline constexpr Geometry Floppy720{1440, 2, 112, 3, 0xF9, 730112};
inline constexpr Geometry Floppy12{2400, 1, 224, 7, 0xF9, 1213952};
inline constexpr Geometry Floppy144{2880, 1, 224, 9, 0xF0, 1457664};
inline constexpr Geometry Floppy288{5760, 2, 240, 9, 0xF0, 2931712};

inline uint32_t RootDirectorySector(const Geometry& g) { return 1u + 2u * g.sectorsPerFat; }

// A freshly formatted diskette; every data sector holds a pattern of its own
// (seeded by `seed`), so that copies can be told apart from blanks.
inline std::vector<uint8_t> FormattedDisk(const Geometry& g, uint8_t seed = 0) {
  std::vector<uint8_t> image(size_t{g.totalSectors} * 512, 0);
  uint8_t* b = image.data();
  b[0] = 0xEB;
  b[1] = 0x3C;
  b[2] = 0x90;
  std::memcpy(b + 3, "TAMSELFT", 8);
  auto word = [&](size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  word(11, 512);
  b[13] = g.sectorsPerCluster;
  word(14, 1);
  b[16] = 2;
  word(17, g.rootEntries);
  word(19, g.totalSectors);
  b[21] = g.mediaByte;
  word(22, g.sectorsPerFat);
  word(24, 18);
  word(26, 2);
  b[510] = 0x55;
  b[511] = 0xAA;
  const uint32_t firstData = RootDirectorySector(g) + (g.rootEntries * 32u + 511u) / 512u;
  for (uint32_t s = firstData; s < g.totalSectors; ++s) {
    for (uint32_t i = 0; i < 512; ++i) {
      image[s * 512 + i] = static_cast<uint8_t>(s * 7 + i + seed);
    }
  }
  return image;
}

// Puts a root-directory entry (11-character 8.3 name, attribute) into slot n.
inline void AddRootEntry(std::vector<uint8_t>& image, const Geometry& g, int n,
                         const std::string& name11, uint8_t attribute) {
  uint8_t* entry = image.data() + RootDirectorySector(g) * 512 + size_t(n) * 32;
  std::memset(entry, 0, 32);
  std::memcpy(entry, name11.data(), std::min<size_t>(11, name11.size()));
  entry[11] = attribute;
}

// Fresh library and fresh duplicator state for every test.
class AppTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    ResetState();
    Settings = &record;
  }
  void TearDown() override {
    if (Settings == &record) Settings = nullptr;
    LibraryTest::TearDown();
  }

  SettingsRecord record;
};

}  // namespace tamsel
