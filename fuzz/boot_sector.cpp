// Any bytes as the start of a diskette image: the boot sector's parameter
// block through the disk size and the drive parameter block, and the root
// directory through find first, both on the bytes in memory and through an
// image file behind a Linux drive.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "linux/drives.h"
#include "system/boot_sector.h"
#include "system/platform.h"

namespace {

using namespace tamsel;

// The image file the drive stands on, rewritten for every input and removed
// when the run ends.
char imagePath[] = "/tmp/tamsel-fuzz-image-XXXXXX";

const char* ImagePath() {
  static const bool made = [] {
    int fd = ::mkstemp(imagePath);
    if (fd < 0) std::abort();
    ::close(fd);
    std::atexit([] { ::unlink(imagePath); });
    return true;
  }();
  (void)made;
  return imagePath;
}

void WriteImage(const uint8_t* data, size_t size) {
  int fd = ::open(ImagePath(), O_WRONLY | O_TRUNC);
  if (fd < 0) std::abort();
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, data + done, size - done);
    if (n <= 0) std::abort();
    done += static_cast<size_t>(n);
  }
  ::close(fd);
}

// Sectors of the bytes in memory, as a drive reads them: whole sectors that
// exist, zeros and "sector not found" for the rest.
uint16_t ReadMemory(const uint8_t* data, size_t size, uint16_t first, uint16_t count,
                    uint8_t* buffer) {
  uint16_t error = 0;
  for (uint16_t i = 0; i < count; ++i) {
    size_t at = (size_t{first} + i) * SectorBytes;
    uint8_t* out = buffer + size_t{i} * SectorBytes;
    if (at + SectorBytes <= size) {
      std::memcpy(out, data + at, SectorBytes);
    } else {
      std::memset(out, 0, SectorBytes);
      error = dos::DiskSectorNotFound;
    }
  }
  return error;
}

constexpr std::string_view kMasks[] = {"*.*", "*", "????????.???", "A*.B?", "", "NO NAME", "x"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The parameter block alone, on exactly the bytes given.
  const int32_t diskSize = DosDiskSize(data, size);
  if (diskSize == 0 || diskSize < -1) std::abort();
  if (DosDriveParameterBlock(data, size) != (diskSize < 0 ? 0xFF : 0)) std::abort();
  if (auto p = ReadBiosParameters(data, size)) {
    if (p->clusters == 0 || uint64_t{p->firstRootSector} + p->rootSectors >= p->totalSectors) {
      std::abort();
    }
  }

  const uint8_t last = size > 0 ? data[size - 1] : 0;
  const std::string_view mask = kMasks[last % std::size(kMasks)];
  const uint8_t attributes = static_cast<uint8_t>(last >> 2);

  // The whole input as a root directory.
  FindInRootDirectory(data, size, mask, attributes);

  // The input as an image behind drive A:, and the same sectors from memory.
  WriteImage(data, size);
  DriveBacking drive(ImagePath());
  uint8_t boot[SectorBytes];
  if (drive.Read(1, 0, boot) == 0) {
    if (size < SectorBytes) std::abort();
    if (DosDiskSize(boot, sizeof boot) != DosDiskSize(data, SectorBytes)) std::abort();
  }
  FindResult onDrive = FindOnDiskette(
      [&drive](uint16_t first, uint16_t count, uint8_t* buffer) {
        return drive.Read(count, first, buffer);
      },
      mask, attributes);
  FindResult inMemory = FindOnDiskette(
      [data, size](uint16_t first, uint16_t count, uint8_t* buffer) {
        return ReadMemory(data, size, first, count, buffer);
      },
      mask, attributes);
  if (onDrive.error != inMemory.error || onDrive.size != inMemory.size) std::abort();
  return 0;
}
