// The DOS rules of the file services, apart from any file system: names
// matched in either case and with DOS wildcards, the directory search over
// the entries of one folder, the table of open files, and the I/O results
// that system errors and short transfers give. Each platform keeps its files
// its own way (the host's file system, memory in the tests) and answers
// through these rules, so that both answer as DOS does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "system/platform.h"

namespace tamsel {

// DOS wildcard match of a file name, letters in either case. With a "." in
// the pattern, name and extension (after the name's last ".") are matched
// apart, so "*.*" also finds a name without an extension. In each part "*"
// is any run of characters and "?" any one character, or nothing at the end
// of the part ("WQ?.INI" finds WQ.INI). A pattern without a "." is matched
// against the whole name.
bool DosWildcardMatch(std::string_view pattern, std::string_view name);

// Whether two names are one name to DOS, which matches letters in either case.
bool SameDosName(std::string_view a, std::string_view b);

// A DOS name in the host's terms: DOS names may use backslashes.
std::string HostName(std::string_view name);

// One entry of a folder as the directory search sees it.
struct FolderEntry {
  std::string name;
  bool directory = false;
  uint64_t size = 0;
};

// DOS find first over the entries of one folder, in their order: the first
// entry whose name the mask matches, a directory only when the attributes
// ask for directories (and then with size 0), a size beyond 32 bits cut to
// the largest one. "No more files" when nothing matches.
FindResult FindInFolder(const std::vector<FolderEntry>& entries, std::string_view mask,
                        uint8_t attributes);

// The DOS I/O result of a system error (an errno value); `fallback` for
// errors that DOS has no closer code for.
uint16_t DosErrorOf(int error, uint16_t fallback = dos::AccessDenied);

// The DOS result of a failed write: a full disk, a quota or a file-size
// limit is a write fault of the disk (101), as DOS reports a full disk.
uint16_t DosWriteErrorOf(int error);

// The DOS result of a failed open or create: a name that does not exist in
// a folder that does not exist either is "path not found", as on DOS.
uint16_t DosOpenErrorOf(int error, bool folderExists);

// The I/O result of a block transfer that moved `whole` of `records` records
// and met the system error `error` (0 for none). With a count of what was
// moved (`counted`) a short transfer is no error; without it a short read
// leaves 100 and a short write 101.
uint16_t BlockReadResult(int error, bool counted, size_t whole, uint16_t records);
uint16_t BlockWriteResult(int error, bool counted, size_t whole, uint16_t records);

// The record size of the block transfers of a file opened with this one:
// DOS takes 128 bytes when none is given.
uint16_t RecordSizeOf(uint16_t recordSize);

// The open files of the file services by handle. Handles start at 5, as DOS
// hands them out to programs, and 0 is never one.
template <typename File>
class FileTable {
 public:
  FileHandle Add(File file) {
    FileHandle handle = next_;
    while (handle == 0 || files_.count(handle) != 0) ++handle;
    next_ = static_cast<FileHandle>(handle + 1);
    files_.emplace(handle, std::move(file));
    return handle;
  }
  // Null when the handle names no open file.
  File* Find(FileHandle handle) {
    auto it = files_.find(handle);
    return it == files_.end() ? nullptr : &it->second;
  }
  // The same for an operation on the file: a handle that names no open file
  // leaves the I/O result "invalid handle".
  File* Use(FileHandle handle, uint16_t& ioResult) {
    File* file = Find(handle);
    if (file == nullptr) ioResult = dos::InvalidHandle;
    return file;
  }
  void Remove(FileHandle handle) { files_.erase(handle); }
  const std::map<FileHandle, File>& Files() const { return files_; }

 private:
  std::map<FileHandle, File> files_;
  FileHandle next_ = 5;
};

}  // namespace tamsel
