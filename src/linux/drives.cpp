#include "linux/drives.h"

#include <fcntl.h>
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

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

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

// One read of a whole range; 0 or the error code.
uint16_t ReadRange(int fd, uint32_t first, uint16_t count, uint8_t* target, uint8_t* bounce) {
  size_t wanted = size_t{count} * SectorBytes;
  off_t offset = static_cast<off_t>(first) * SectorBytes;
  size_t done = 0;
  while (done < wanted) {
    ssize_t n = ::pread(fd, bounce + done, wanted - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return TransferError(errno);
    if (n == 0) return dos::DiskSectorNotFound;  // beyond the end of the medium
    done += static_cast<size_t>(n);
  }
  std::memcpy(target, bounce, wanted);
  return 0;
}

uint16_t WriteRange(int fd, uint32_t first, uint16_t count, const uint8_t* source,
                    uint8_t* bounce) {
  size_t wanted = size_t{count} * SectorBytes;
  std::memcpy(bounce, source, wanted);
  off_t offset = static_cast<off_t>(first) * SectorBytes;
  size_t done = 0;
  while (done < wanted) {
    ssize_t n = ::pwrite(fd, bounce + done, wanted - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return TransferError(errno);
    if (n == 0) return dos::DiskSectorNotFound;
    done += static_cast<size_t>(n);
  }
  return 0;
}

struct Medium {
  uint16_t error = 0;  // not 0: nothing usable at the path
  bool blockDevice = false;
  bool readOnly = false;  // an image file without any write permission
  uint64_t bytes = 0;     // size of an image file
};

Medium Look(const std::string& path) {
  Medium m;
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) {
    m.error = dos::DiskNotReady;
    return m;
  }
  m.blockDevice = S_ISBLK(st.st_mode);
  if (!m.blockDevice && !S_ISREG(st.st_mode)) {
    m.error = dos::DiskNotReady;
    return m;
  }
  m.bytes = static_cast<uint64_t>(st.st_size);
  // A user who made an image read-only means it as a write-protected
  // diskette, even where the system would let the program write it.
  m.readOnly = !m.blockDevice && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  return m;
}

}  // namespace

DriveBacking::DriveBacking(std::string_view paths) {
  size_t start = 0;
  while (true) {
    size_t colon = paths.find(':', start);
    paths_.emplace_back(paths.substr(start, colon == std::string_view::npos ? colon : colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  if (paths_.size() == 1) current_ = paths_.front();
}

void DriveBacking::NewDiskette() {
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

uint16_t DriveBacking::Read(uint16_t count, uint32_t first, uint8_t* buffer) const {
  Medium m = Look(current_);
  if (m.error != 0) return m.error;
  if (count == 0) return 0;
  int flags = O_RDONLY | O_CLOEXEC | (m.blockDevice ? O_DIRECT : 0);
  int opened = ::open(current_.c_str(), flags);
  if (opened < 0 && m.blockDevice && errno == EINVAL) {
    // No direct transfers on this device: read through the cache, emptied first.
    opened = ::open(current_.c_str(), O_RDONLY | O_CLOEXEC);
    if (opened >= 0) ::posix_fadvise(opened, 0, 0, POSIX_FADV_DONTNEED);
  }
  if (opened < 0) return OpenError(errno, false);
  Fd fd(opened);
  AlignedBuffer bounce = Aligned(size_t{count} * SectorBytes);
  if (!bounce) return dos::DiskBadSectors;

  uint16_t result = ReadRange(fd.get(), first, count, buffer, bounce.get());
  if (result == 0 || count == 1) {
    if (result != 0) std::memset(buffer, 0, SectorBytes);
    return result;
  }
  // Lose no more than the sectors that fail: read them one at a time.
  uint16_t firstError = 0;
  for (uint16_t i = 0; i < count; ++i) {
    uint8_t* sector = buffer + size_t{i} * SectorBytes;
    uint16_t error = ReadRange(fd.get(), first + i, 1, sector, bounce.get());
    if (error == 0) continue;
    std::memset(sector, 0, SectorBytes);
    if (firstError == 0) firstError = error;
  }
  return firstError;
}

uint16_t DriveBacking::Write(uint16_t count, uint32_t first, const uint8_t* buffer) const {
  Medium m = Look(current_);
  if (m.error != 0) return m.error;
  if (m.readOnly) return dos::DiskWriteProtected;
  if (!m.blockDevice && (uint64_t{first} + count) * SectorBytes > m.bytes) {
    // An image never grows: sectors beyond its end do not exist.
    return dos::DiskSectorNotFound;
  }
  // A block device is opened exclusively, so that a diskette the system has
  // mounted is never written behind its back; every write reaches the medium
  // before it returns.
  int flags = O_WRONLY | O_CLOEXEC | O_DSYNC | (m.blockDevice ? O_EXCL | O_DIRECT : 0);
  Fd fd(::open(current_.c_str(), flags));
  if (fd.get() < 0 && m.blockDevice && errno == EINVAL) {
    flags &= ~O_DIRECT;
    Fd plain(::open(current_.c_str(), flags));
    if (plain.get() < 0) return OpenError(errno, true);
    AlignedBuffer bounce = Aligned(size_t{count} * SectorBytes);
    if (!bounce) return dos::DiskBadSectors;
    uint16_t result = WriteRange(plain.get(), first, count, buffer, bounce.get());
    if (result == 0 && ::fsync(plain.get()) != 0) result = TransferError(errno);
    return result;
  }
  if (fd.get() < 0) return OpenError(errno, true);
  if (count == 0) return 0;
  AlignedBuffer bounce = Aligned(size_t{count} * SectorBytes);
  if (!bounce) return dos::DiskBadSectors;
  uint16_t result = WriteRange(fd.get(), first, count, buffer, bounce.get());
  if (result == 0 && m.blockDevice && ::fsync(fd.get()) != 0) result = TransferError(errno);
  return result;
}

}  // namespace tamsel
