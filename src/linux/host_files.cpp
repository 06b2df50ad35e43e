#include "linux/host_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace tamsel {

namespace {

// Opening a name in a folder that does not exist is "path not found" on DOS.
uint16_t OpenErrorOf(int error, const std::filesystem::path& path) {
  std::error_code ec;
  return DosOpenErrorOf(error, std::filesystem::is_directory(path.parent_path(), ec));
}

FileIdentity IdentityOf(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

bool Writable(const struct stat& st) { return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0; }

// One write of the whole record at the end of a file opened for appending.
// A write that the file system cut short (no room for the rest, a file-size
// limit) is taken back: the file is cut where the record began, which the
// file's position after the write tells, so that a line appended by another
// program just before it stays. 0, or the DOS error of the write.
uint16_t AppendWhole(int fd, std::string_view record) {
  ssize_t written = 0;
  do {
    written = ::write(fd, record.data(), record.size());
  } while (written < 0 && errno == EINTR);
  if (written == static_cast<ssize_t>(record.size())) return 0;
  if (written < 0) return DosWriteErrorOf(errno);
  const off_t end = ::lseek(fd, 0, SEEK_CUR);
  if (written > 0 && (end < written || ::ftruncate(fd, end - written) != 0)) {
    return DosWriteErrorOf(errno);
  }
  return dos::WriteFailed;
}

// Tries the exclusive lock without waiting: 0 when it is taken, else errno.
int TryLock(int fd) {
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

}  // namespace

std::optional<FileIdentity> IdentityOfPath(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
  return IdentityOf(st);
}

HostFiles::HostFiles(std::filesystem::path folder) : folder_(std::move(folder)) {}

HostFiles::~HostFiles() {
  for (const auto& [handle, file] : files_.Files()) ::close(file.fd);
  for (const HeldFile& held : held_) ::close(held.fd);
}

std::filesystem::path HostFiles::Resolve(std::string_view name) const {
  std::filesystem::path given(HostName(name));
  std::filesystem::path full = given.is_absolute() ? given : folder_ / given;
  std::error_code ec;
  if (std::filesystem::exists(full, ec)) return full;
  std::filesystem::path dir = full.parent_path();
  std::string leaf = full.filename().string();
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (SameDosName(entry.path().filename().string(), leaf)) return entry.path();
  }
  return full;
}

FindResult HostFiles::FindFirst(std::string_view pattern, uint8_t attributes) {
  std::filesystem::path given(HostName(pattern));
  std::filesystem::path full = given.is_absolute() ? given : folder_ / given;
  std::string leaf = full.filename().string();
  std::error_code ec;
  std::filesystem::directory_iterator it(full.parent_path(), ec);
  if (ec) return {dos::PathNotFound, 0};
  // An entry that cannot be looked at is left out of the search.
  std::vector<FolderEntry> entries;
  for (const auto& entry : it) {
    std::error_code statError;
    FolderEntry found{entry.path().filename().string(), entry.is_directory(statError), 0};
    if (!found.directory) found.size = entry.file_size(statError);
    if (!statError) entries.push_back(std::move(found));
  }
  return FindInFolder(entries, leaf, attributes);
}

FileHandle HostFiles::Remember(int fd, uint16_t recordSize, FileIdentity identity,
                               std::string_view name) {
  return files_.Add(OpenFile{fd, RecordSizeOf(recordSize), identity, std::string(name)});
}

bool HostFiles::Holds(const FileIdentity& identity) const {
  for (const HeldFile& held : held_) {
    if (held.identity == identity) return true;
  }
  return false;
}

uint16_t HostFiles::Hold(int fd, const FileIdentity& identity) {
  if (Holds(identity)) return 0;
  if (const int error = TryLock(fd); error != 0) {
    return error == EWOULDBLOCK ? dos::LockViolation : DosErrorOf(error);
  }
  const int kept = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (kept < 0) {
    const int error = errno;
    ::flock(fd, LOCK_UN);
    return DosErrorOf(error);
  }
  held_.push_back({identity, kept});
  return 0;
}

bool HostFiles::HeldElsewhere(const std::filesystem::path& path) const {
  // Without waiting on a device or a pipe that the link may name.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // A lock taken here only to look is let go with the descriptor.
  const bool held = ::fstat(fd, &st) == 0 && !Holds(IdentityOf(st)) && TryLock(fd) == EWOULDBLOCK;
  ::close(fd);
  return held;
}

FileHandle HostFiles::Create(std::string_view name, uint16_t recordSize,
                              const std::vector<FileIdentity>& inUse, FileSharing sharing) {
  std::filesystem::path path = Resolve(name);
  const bool hold = sharing == FileSharing::DenyAll;
  // A symbolic link of that name is replaced, never followed: the file it
  // points to (perhaps the master image) must not be emptied. A link
  // through which another run uses its image stays.
  struct stat link {};
  const bool found = ::lstat(path.c_str(), &link) == 0;
  if (found && S_ISLNK(link.st_mode) && hold && HeldElsewhere(path)) {
    ioResult_ = dos::LockViolation;
    return 0;
  }
  if (found && S_ISLNK(link.st_mode) && ::unlink(path.c_str()) != 0) {
    const int error = errno;
    NoteError(error, name);
    ioResult_ = OpenErrorOf(error, path);
    return 0;
  }
  // A file that nobody may write is kept, for root too.
  const bool keptReadOnly = found && S_ISREG(link.st_mode) && !Writable(link);
  // Opened without emptying it, so that the file can be looked at first.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    const int error = errno;
    NoteError(error, name);
    // A link put in its place since the look above is refused too.
    ioResult_ = error == ELOOP ? dos::SharingViolation : OpenErrorOf(error, path);
    return 0;
  }
  struct stat st {};
  uint16_t refusal = 0;
  if (::fstat(fd, &st) != 0) {
    refusal = DosErrorOf(errno);
    NoteError(errno, name);
  } else if (!S_ISREG(st.st_mode) || keptReadOnly) {
    refusal = dos::AccessDenied;
  } else if (st.st_nlink > 1) {
    refusal = dos::SharingViolation;
  } else {
    for (const FileIdentity& identity : inUse) {
      if (identity == IdentityOf(st)) refusal = dos::SharingViolation;
    }
  }
  // Held before it is emptied, so that another run's image is never lost.
  if (refusal == 0 && hold) refusal = Hold(fd, IdentityOf(st));
  if (refusal == 0 && ::ftruncate(fd, 0) != 0) {
    refusal = DosWriteErrorOf(errno);
    NoteError(errno, name);
  }
  if (refusal != 0) {
    ::close(fd);
    ioResult_ = refusal;
    return 0;
  }
  ioResult_ = 0;
  return Remember(fd, recordSize, IdentityOf(st), name);
}

FileHandle HostFiles::Open(std::string_view name, uint16_t recordSize, FileAccess access,
                           FileSharing sharing) {
  std::filesystem::path path = Resolve(name);
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    ioResult_ = dos::AccessDenied;
    return 0;
  }
  bool forWriting = access != FileAccess::ReadOnly;
  int fd = ::open(path.c_str(), (forWriting ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) {
    ioResult_ = OpenErrorOf(errno, path);
    NoteError(errno, name);
    return 0;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || (forWriting && !Writable(st))) {
    // A file that nobody may write is read-only, for root too.
    ::close(fd);
    ioResult_ = dos::AccessDenied;
    return 0;
  }
  if (sharing == FileSharing::DenyAll) {
    if (const uint16_t refusal = Hold(fd, IdentityOf(st)); refusal != 0) {
      ::close(fd);
      ioResult_ = refusal;
      return 0;
    }
  }
  ioResult_ = 0;
  return Remember(fd, recordSize, IdentityOf(st), name);
}

void HostFiles::Seek(FileHandle file, uint32_t record, SeekOrigin origin) {
  OpenFile* open = files_.Use(file, ioResult_);
  if (open == nullptr) return;
  off_t offset = static_cast<off_t>(record) * open->recordSize;
  if (::lseek(open->fd, offset, origin == SeekOrigin::End ? SEEK_END : SEEK_SET) >= 0) {
    ioResult_ = 0;
    return;
  }
  ioResult_ = DosErrorOf(errno);
  NoteError(errno, open->name);
}

std::string HostFiles::TrueName(std::string_view name) const {
  return Resolve(name).lexically_normal().string();
}

bool HostFiles::IsOpen(const FileIdentity& identity) const {
  for (const auto& [handle, file] : files_.Files()) {
    if (file.identity == identity) return true;
  }
  return false;
}

void HostFiles::BlockRead(FileHandle file, uint8_t* buffer, uint16_t records, uint16_t* moved) {
  if (moved != nullptr) *moved = 0;
  OpenFile* open = files_.Use(file, ioResult_);
  if (open == nullptr) return;
  size_t wanted = size_t{records} * open->recordSize;
  size_t done = 0;
  bool failed = false;
  int error = 0;
  while (done < wanted) {
    ssize_t n = ::read(open->fd, buffer + done, wanted - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed = n < 0;
      error = errno;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // A partial record at the end is not a record: leave the file after the
  // whole records that were read.
  size_t whole = done / open->recordSize;
  if (done % open->recordSize != 0) {
    ::lseek(open->fd, -static_cast<off_t>(done % open->recordSize), SEEK_CUR);
  }
  if (moved != nullptr) *moved = static_cast<uint16_t>(whole);
  if (failed) NoteError(error, open->name);
  ioResult_ = BlockReadResult(failed ? error : 0, moved != nullptr, whole, records);
}

void HostFiles::BlockWrite(FileHandle file, const uint8_t* buffer, uint16_t records,
                           uint16_t* moved) {
  if (moved != nullptr) *moved = 0;
  OpenFile* open = files_.Use(file, ioResult_);
  if (open == nullptr) return;
  size_t wanted = size_t{records} * open->recordSize;
  size_t done = 0;
  int error = 0;
  while (done < wanted) {
    ssize_t n = ::write(open->fd, buffer + done, wanted - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  size_t whole = done / open->recordSize;
  if (moved != nullptr) *moved = static_cast<uint16_t>(whole);
  NoteError(error, open->name);
  ioResult_ = BlockWriteResult(error, moved != nullptr, whole, records);
}

void HostFiles::Close(FileHandle file) {
  OpenFile* open = files_.Use(file, ioResult_);
  if (open == nullptr) return;
  int result = ::close(open->fd);
  if (result != 0) NoteError(errno, open->name);  // before anything else may touch errno
  files_.Remove(file);
  ioResult_ = result == 0 ? 0 : dos::AccessDenied;
}

uint16_t HostFiles::AppendRecord(std::string_view name, std::string_view record) {
  std::filesystem::path path = Resolve(name);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return OpenErrorOf(errno, path);
  struct stat st {};
  uint16_t result = 0;
  if (::fstat(fd, &st) != 0) {
    result = DosErrorOf(errno);
  } else if (!Writable(st)) {
    result = dos::AccessDenied;
  } else {
    result = AppendWhole(fd, record);
  }
  if (::close(fd) != 0 && result == 0) result = DosWriteErrorOf(errno);
  return result;
}

uint16_t HostFiles::TakeIoResult() {
  uint16_t result = ioResult_;
  ioResult_ = 0;
  return result;
}

}  // namespace tamsel
