// What stands in for a floppy drive on Linux: a block device (an internal
// floppy drive or a USB one) or an image file, or a stack of such paths fed
// one after another like diskettes put into the drive.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tamsel {

class DriveBacking {
 public:
  // One path: the drive always holds whatever is at that path when it is
  // used, a missing path being an empty drive. Several paths separated by
  // ":": the drive starts empty and each new diskette takes the next path,
  // until after the last one the drive is empty again.
  explicit DriveBacking(std::string_view paths);

  // Absolute sector transfers of `count` 512-byte sectors from `first`:
  // 0, or the BIOS status in the high byte and the DOS critical-error code
  // in the low byte. A failed multi-sector read is read again sector by
  // sector, so the buffer holds every readable sector and zeros where one
  // failed.
  uint16_t Read(uint16_t count, uint32_t first, uint8_t* buffer) const;
  uint16_t Write(uint16_t count, uint32_t first, const uint8_t* buffer) const;

  // The user confirmed that a new diskette is in the drive.
  void NewDiskette();

  // The path the drive holds now; empty when no diskette is in it.
  const std::string& Current() const { return current_; }
  bool Stacked() const { return paths_.size() > 1; }

 private:
  std::vector<std::string> paths_;
  size_t next_ = 0;
  std::string current_;
};

}  // namespace tamsel
