#include "linux/drives.h"

#include <fcntl.h>
#include <linux/fd.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "system/boot_sector.h"
#include "system/platform.h"

namespace tamsel {

namespace {

// Block devices are read and written past the page cache; their transfers
// need a buffer aligned to the device's blocks.
constexpr size_t DirectAlignment = 4096;

struct FreeDeleter {
  void operator()(uint8_t* p) const { std::free(p); }
};
using AlignedBuffer = std::unique_ptr<uint8_t, FreeDeleter>;

AlignedBuffer Aligned(size_t bytes) {
  void* p = nullptr;
  if (::posix_memalign(&p, DirectAlignment, bytes == 0 ? DirectAlignment : bytes) != 0) {
    return nullptr;
  }
  return AlignedBuffer(static_cast<uint8_t*>(p));
}

// Errors met while opening the drive: a diskette that may not be written
// (write-protected, a read-only device, or one the system has mounted and
// holds busy) is write-protected for the user, who must abort; anything else
// means the diskette is missing or the drive cannot be used.
uint16_t OpenError(int error, bool forWriting) {
  bool refused = error == EROFS || error == EACCES || error == EPERM || error == EBUSY;
  return forWriting && refused ? dos::DiskWriteProtected : dos::DiskNotReady;
}

uint16_t TransferError(int error) {
  switch (error) {
    case ENOMEDIUM:
    case ENXIO:
    case ENODEV:
    case ENOENT:
      return dos::DiskNotReady;
    case EROFS:
    case EACCES:
    case EPERM:
      return dos::DiskWriteProtected;
    case ENOSPC:
    case EFBIG:
      return dos::DiskSectorNotFound;
    default:
      return dos::DiskBadSectors;
  }
}

// One read of a whole range; 0 or the error code, with the system's error
// in `error` (0 when it gave none).
uint16_t ReadRange(int fd, uint32_t first, uint16_t count, uint8_t* target, uint8_t* bounce,
                   int& error) {
  error = 0;
  size_t wanted = size_t{count} * SectorBytes;
  off_t offset = static_cast<off_t>(first) * SectorBytes;
  size_t done = 0;
  while (done < wanted) {
    ssize_t n = ::pread(fd, bounce + done, wanted - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return TransferError(error = errno);
    if (n == 0) return dos::DiskSectorNotFound;  // beyond the end of the medium
    done += static_cast<size_t>(n);
  }
  std::memcpy(target, bounce, wanted);
  return 0;
}

uint16_t WriteRange(int fd, uint32_t first, uint16_t count, const uint8_t* source,
                    uint8_t* bounce, int& error) {
  error = 0;
  size_t wanted = size_t{count} * SectorBytes;
  std::memcpy(bounce, source, wanted);
  off_t offset = static_cast<off_t>(first) * SectorBytes;
  size_t done = 0;
  while (done < wanted) {
    ssize_t n = ::pwrite(fd, bounce + done, wanted - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return TransferError(error = errno);
    if (n == 0) return dos::DiskSectorNotFound;
    done += static_cast<size_t>(n);
  }
  return 0;
}

struct Medium {
  uint16_t error = 0;  // not 0: nothing usable at the path
  int systemError = 0;  // the system's error of the look, when it failed
  bool blockDevice = false;
  bool readOnly = false;  // an image file without any write permission
  uint64_t bytes = 0;     // size of an image file
  uint64_t device = 0;    // the file the path names now
  uint64_t inode = 0;
  uint64_t rdev = 0;      // the device a block device stands for
};

Medium Look(const std::string& path) {
  Medium m;
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) {
    m.error = dos::DiskNotReady;
    m.systemError = path.empty() ? 0 : errno;
    return m;
  }
  m.blockDevice = S_ISBLK(st.st_mode);
  m.rdev = static_cast<uint64_t>(st.st_rdev);
  if (!m.blockDevice && !S_ISREG(st.st_mode)) {
    m.error = dos::DiskNotReady;
    return m;
  }
  m.bytes = static_cast<uint64_t>(st.st_size);
  m.device = static_cast<uint64_t>(st.st_dev);
  m.inode = static_cast<uint64_t>(st.st_ino);
  // A user who made an image read-only means it as a write-protected
  // diskette, even where the system would let the program write it.
  m.readOnly = !m.blockDevice && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  return m;
}

// The count the system keeps of the media a block device has held; 0 where
// it keeps none.
uint64_t DiskSequence(int fd) {
  uint64_t sequence = 0;
  return ::ioctl(fd, BLKGETDISKSEQ, &sequence) == 0 ? sequence : 0;
}

}  // namespace

std::vector<std::string> SplitList(std::string_view text, char separator) {
  std::vector<std::string> list;
  size_t start = 0;
  while (true) {
    size_t at = text.find(separator, start);
    list.emplace_back(text.substr(start, at == std::string_view::npos ? at : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return list;
}

std::vector<std::string> DrivePaths(std::string_view paths) { return SplitList(paths, ':'); }

DriveBacking::DriveBacking(std::string_view paths) : paths_(DrivePaths(paths)) {
  if (paths_.size() == 1) current_ = paths_.front();
}

DriveBacking::~DriveBacking() { Close(); }

MediumIdentity DriveBacking::Identify() const {
  const Medium m = Look(current_);
  if (m.error != 0) return {};
  if (m.blockDevice) return {true, false, m.rdev, 0, 0, changes_};
  // A file removed and made again may get the same inode number; its time
  // of creation tells it apart.
  uint64_t born = 0;
  struct statx sx {};
  if (::statx(AT_FDCWD, current_.c_str(), 0, STATX_BTIME, &sx) == 0 &&
      (sx.stx_mask & STATX_BTIME) != 0) {
    born = static_cast<uint64_t>(sx.stx_btime.tv_sec) * 1000000000u + sx.stx_btime.tv_nsec;
  }
  return {true, true, m.device, m.inode, born};
}

EmptyDrive DriveBacking::WhyEmpty() const {
  if (current_.empty()) return {EmptyDriveReason::NoDiskette, {}};
  struct stat st {};
  if (::stat(current_.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return {EmptyDriveReason::NoSuchPath, current_};
    return {};
  }
  if (S_ISBLK(st.st_mode)) {
    // A floppy drive answers an open without a diskette with ENXIO, a USB
    // one and most others with ENOMEDIUM.
    if (lastError_ == ENOMEDIUM || lastError_ == ENXIO) {
      return {EmptyDriveReason::NoDiskette, current_};
    }
    return {};
  }
  if (!S_ISREG(st.st_mode)) return {EmptyDriveReason::NotADiskette, current_};
  return {};
}

bool DriveBacking::DisketteWentAway(int error) const {
  // No medium: a floppy drive answers ENXIO, a USB one and most others
  // ENOMEDIUM. Whatever is put in next may be another diskette.
  if (error == ENOMEDIUM || error == ENXIO) return true;
  if (fd_ < 0 || !fdBlockDevice_) return false;
  // The floppy driver keeps the drive's change line: a diskette taken out,
  // or swapped for another, since the device was opened.
  floppy_drive_struct state {};
  if (::ioctl(fd_, FDGETDRVSTAT, &state) == 0) {
    return (state.flags & (FD_DISK_CHANGED | FD_DISK_NEWCHANGE)) != 0;
  }
  // Other drives (USB ones) fail the first transfer after a change with
  // EIO. A new open of the device makes the system look at the medium: it
  // finds none, or another one, which it counts in the disk's sequence
  // number.
  const int probe = ::open(current_.c_str(), O_RDONLY | O_CLOEXEC);
  if (probe < 0) return errno == ENOMEDIUM || errno == ENXIO;
  const uint64_t sequence = DiskSequence(probe);
  ::close(probe);
  return sequence != fdDiskSequence_;
}

uint16_t DriveBacking::Failed(int error, uint16_t code) {
  lastError_ = error;
  if (error != 0 && DisketteWentAway(error)) ++changes_;
  // A drive refuses to write a diskette whose write-protect tab is open
  // with EROFS.
  const bool writeProtected = error == EROFS && Look(current_).blockDevice;
  if (note_ != nullptr && error != 0) {
    note_->Note(error, current_, writeProtected ? "the diskette is write-protected" : "");
  }
  return code;
}

void DriveBacking::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  fdWritable_ = false;
  written_ = false;
}

uint16_t DriveBacking::Open(bool forWriting) {
  const Medium m = Look(current_);
  if (m.error != 0) {
    // The diskette is gone: nothing more reaches what was open.
    Close();
    return Failed(m.systemError, m.error);
  }
  if (forWriting && m.readOnly) return dos::DiskWriteProtected;
  const bool same = fd_ >= 0 && fdDevice_ == m.device && fdInode_ == m.inode;
  if (same && (fdWritable_ || !forWriting)) return 0;
  if (same && written_) ::fdatasync(fd_);  // nothing written is dropped unflushed
  Close();
  // A block device is read and written past the system's cache, and opened
  // exclusively for writing, so that a diskette the system has mounted is
  // never written behind its back. An image goes through the cache and is
  // made durable by the flush at the end of the pass.
  const int access = forWriting ? O_RDWR | (m.blockDevice ? O_EXCL : 0) : O_RDONLY;
  int opened = ::open(current_.c_str(), access | O_CLOEXEC | (m.blockDevice ? O_DIRECT : 0));
  if (opened < 0 && m.blockDevice && errno == ENXIO) {
    // The floppy driver fails the first open after a diskette change while
    // it takes the new diskette in; the next one finds it, or finds the
    // drive empty. Either way the diskette changed.
    ++changes_;
    opened = ::open(current_.c_str(), access | O_CLOEXEC | O_DIRECT);
  }
  if (opened < 0 && m.blockDevice && errno == EINVAL) {
    // No direct transfers on this device: through the cache, emptied first.
    opened = ::open(current_.c_str(), access | O_CLOEXEC);
    if (opened >= 0) ::posix_fadvise(opened, 0, 0, POSIX_FADV_DONTNEED);
  }
  if (opened < 0) return Failed(errno, OpenError(errno, forWriting));
  fd_ = opened;
  fdWritable_ = forWriting;
  fdDevice_ = m.device;
  fdInode_ = m.inode;
  fdBlockDevice_ = m.blockDevice;
  fdBytes_ = m.bytes;
  fdDiskSequence_ = m.blockDevice ? DiskSequence(fd_) : 0;
  return 0;
}

uint16_t DriveBacking::Reset() {
  uint16_t result = 0;
  if (fd_ >= 0 && written_ && ::fdatasync(fd_) != 0) result = Failed(errno, TransferError(errno));
  Close();
  return result;
}

void DriveBacking::NewDiskette() {
  Reset();
  if (paths_.size() == 1) {
    // The same path again: a block device holds the new diskette; drop what
    // the system still has cached of the old one.
    int fd = ::open(current_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
      ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
      ::close(fd);
    }
    return;
  }
  current_ = next_ < paths_.size() ? paths_[next_] : std::string();
  if (next_ < paths_.size()) ++next_;
}

uint16_t DriveBacking::Read(uint16_t count, uint32_t first, uint8_t* buffer) {
  lastError_ = 0;
  if (uint16_t error = Open(false); error != 0) return error;
  if (count == 0) return 0;
  AlignedBuffer bounce = Aligned(size_t{count} * SectorBytes);
  if (!bounce) return dos::DiskBadSectors;

  int systemError = 0;
  uint16_t result = ReadRange(fd_, first, count, buffer, bounce.get(), systemError);
  if (result == 0 || count == 1) {
    if (result != 0) std::memset(buffer, 0, SectorBytes);
    return result == 0 ? 0 : Failed(systemError, result);
  }
  // Lose no more than the sectors that fail: read them one at a time.
  uint16_t firstError = 0;
  int firstSystemError = 0;
  for (uint16_t i = 0; i < count; ++i) {
    uint8_t* sector = buffer + size_t{i} * SectorBytes;
    uint16_t error = ReadRange(fd_, first + i, 1, sector, bounce.get(), systemError);
    if (error == 0) continue;
    std::memset(sector, 0, SectorBytes);
    if (firstError == 0) {
      firstError = error;
      firstSystemError = systemError;
    }
  }
  return firstError == 0 ? 0 : Failed(firstSystemError, firstError);
}

uint16_t DriveBacking::Write(uint16_t count, uint32_t first, const uint8_t* buffer) {
  lastError_ = 0;
  if (uint16_t error = Open(true); error != 0) return error;
  if (!fdBlockDevice_ && (uint64_t{first} + count) * SectorBytes > fdBytes_) {
    // An image never grows: sectors beyond its end do not exist.
    return dos::DiskSectorNotFound;
  }
  if (count == 0) return 0;
  AlignedBuffer bounce = Aligned(size_t{count} * SectorBytes);
  if (!bounce) return dos::DiskBadSectors;
  written_ = true;
  int systemError = 0;
  const uint16_t result = WriteRange(fd_, first, count, buffer, bounce.get(), systemError);
  return result == 0 ? 0 : Failed(systemError, result);
}

}  // namespace tamsel
