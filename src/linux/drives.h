// What stands in for a floppy drive on Linux: a block device (an internal
// floppy drive or a USB one) or an image file, or a stack of such paths fed
// one after another like diskettes put into the drive.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "linux/error_note.h"
#include "system/platform.h"

namespace tamsel {

// The parts of a text between the separators, empty ones included.
std::vector<std::string> SplitList(std::string_view text, char separator);
// The paths of a drive's list, in their order: the text between the ":".
std::vector<std::string> DrivePaths(std::string_view paths);

class DriveBacking {
 public:
  // One path: the drive always holds whatever is at that path when it is
  // used, a missing path being an empty drive. Several paths separated by
  // ":": the drive starts empty and each new diskette takes the next path,
  // until after the last one the drive is empty again.
  explicit DriveBacking(std::string_view paths);
  ~DriveBacking();
  DriveBacking(const DriveBacking&) = delete;
  DriveBacking& operator=(const DriveBacking&) = delete;

  // Absolute sector transfers of `count` 512-byte sectors from `first`:
  // 0, or the BIOS status in the high byte and the DOS critical-error code
  // in the low byte. A failed multi-sector read is read again sector by
  // sector, so the buffer holds every readable sector and zeros where one
  // failed. The diskette stays open from one transfer to the next, until
  // Reset or a new diskette; a path that no longer holds the file that was
  // opened is opened again (or is an empty drive).
  uint16_t Read(uint16_t count, uint32_t first, uint8_t* buffer);
  uint16_t Write(uint16_t count, uint32_t first, const uint8_t* buffer);

  // The end of a pass over the diskette: what was written reaches the medium
  // (one flush for the whole pass) and the drive lets go of the diskette.
  // 0, or the error of the flush in the terms of Write.
  uint16_t Reset();

  // The user confirmed that a new diskette is in the drive.
  void NewDiskette();

  // What the drive's path names now: an image file by its device and inode,
  // a block device by its device number and the diskette changes seen in
  // it; nothing for a missing path or for what cannot hold a diskette.
  MediumIdentity Identify() const;

  // The path the drive holds now; empty when no diskette is in it.
  const std::string& Current() const { return current_; }

  // Why the drive holds nothing to read: no path left in its list, a path
  // that does not exist or that names what cannot hold a diskette, or a
  // block device whose last open or transfer found no medium. None when
  // none of these is the case.
  EmptyDrive WhyEmpty() const;

  // Where the system's reasons for failed opens, transfers and flushes go.
  void ReportErrorsTo(ErrorNote* note) { note_ = note; }

 private:
  // Opens the current path for reading, or for writing (which also reads),
  // unless the file open now is that one and open for it; 0 or the error.
  uint16_t Open(bool forWriting);
  void Close();
  // Notes the system's error for the current path; gives back `code`.
  uint16_t Failed(int error, uint16_t code);
  // After a failed open or transfer of a block device: the diskette was
  // taken out, or changed while the device was open.
  bool DisketteWentAway(int error) const;

  std::vector<std::string> paths_;
  size_t next_ = 0;
  std::string current_;
  int fd_ = -1;
  bool fdWritable_ = false;
  bool written_ = false;    // written since the last flush
  uint64_t fdDevice_ = 0;   // what the open descriptor is, to tell whether
  uint64_t fdInode_ = 0;    // the path still names it
  bool fdBlockDevice_ = false;
  uint64_t fdBytes_ = 0;    // the size of an image when it was looked at
  uint64_t fdDiskSequence_ = 0;  // the medium a block device held when it was opened
  int lastError_ = 0;       // the system's error of the last failed open or transfer
  uint64_t changes_ = 0;    // diskettes seen taken out or changed under a transfer
  ErrorNote* note_ = nullptr;
};

}  // namespace tamsel
