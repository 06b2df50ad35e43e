// The DOS file services over files of the host: directory search with DOS
// wildcards, and block transfers of whole records with the run-time's I/O
// result. Names are looked up in one base folder (the current directory of
// the program), matching letters in either case as DOS does. The DOS rules
// themselves (names, wildcards, result codes) are those of
// system/dos_files.h; this class only carries them to the host's files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>
#include <string_view>

#include "linux/error_note.h"
#include "system/dos_files.h"
#include "system/platform.h"

namespace tamsel {

// A file as the system knows it, whatever name it is reached by.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The file a path names now, following links; nothing when there is none.
std::optional<FileIdentity> IdentityOfPath(const std::string& path);

class HostFiles {
 public:
  explicit HostFiles(std::filesystem::path folder);
  ~HostFiles();
  HostFiles(const HostFiles&) = delete;
  HostFiles& operator=(const HostFiles&) = delete;

  FindResult FindFirst(std::string_view pattern, uint8_t attributes);
  // Creates the file anew without following a symbolic link: a link of
  // that name is removed first and leaves what it points to alone. A file
  // with more than one name, or one of `inUse` (the drives' diskette
  // images), is never emptied: the create fails with a sharing violation.
  // With DenyAll the file is held (see Hold) before it is emptied, and a
  // link to a file another holds is not removed: a lock violation.
  FileHandle Create(std::string_view name, uint16_t recordSize,
                    const std::vector<FileIdentity>& inUse = {},
                    FileSharing sharing = FileSharing::Compatible);
  // Opens an existing file, following links. For writing, a file without
  // any write permission counts as read-only even where the system would
  // let the program write it (as root). With DenyAll the file is held.
  FileHandle Open(std::string_view name, uint16_t recordSize,
                  FileAccess access = FileAccess::ReadWrite,
                  FileSharing sharing = FileSharing::Compatible);
  void Seek(FileHandle file, uint32_t record, SeekOrigin origin = SeekOrigin::Start);
  // The full path the name stands for.
  std::string TrueName(std::string_view name) const;
  // Whether a file of this identity is open through these services.
  bool IsOpen(const FileIdentity& identity) const;
  void BlockRead(FileHandle file, uint8_t* buffer, uint16_t records, uint16_t* moved);
  void BlockWrite(FileHandle file, const uint8_t* buffer, uint16_t records, uint16_t* moved);
  void Close(FileHandle file);
  uint16_t TakeIoResult();

  // Appends the record to the file of that name, made with mode 0644 when
  // missing, in one write; a write cut short is taken back, so the file
  // ends as it did before. 0, or the DOS error. A file without any write
  // permission is refused, for root too, as Open refuses it.
  uint16_t AppendRecord(std::string_view name, std::string_view record);

  // Where the system's reasons for failed creates, opens, seeks, transfers
  // and closes go, with the file's name as the program gave it.
  void ReportErrorsTo(ErrorNote* note) { note_ = note; }

 private:
  struct OpenFile {
    int fd;
    uint16_t recordSize;
    FileIdentity identity;
    std::string name;
  };
  // Notes the system's error for the file of that name.
  void NoteError(int error, std::string_view name) {
    if (note_ != nullptr && error != 0) note_->Note(error, std::string(name));
  }
  // A file held for as long as these services last: a descriptor of its own
  // keeps the lock when the file's handles are closed.
  struct HeldFile {
    FileIdentity identity;
    int fd;
  };
  // The host path for a DOS name: an existing entry whose name matches in
  // either case, else the name as given.
  std::filesystem::path Resolve(std::string_view name) const;
  FileHandle Remember(int fd, uint16_t recordSize, FileIdentity identity, std::string_view name);
  bool Holds(const FileIdentity& identity) const;
  // Holds the file open on `fd` with an exclusive lock that no other open
  // of it shares (flock, one per open of the file), so that every other
  // run's hold is refused: 0, a lock violation when another holds it, or
  // the error. A file held already is not locked again: a second lock from
  // another open in this process would be refused by the first.
  uint16_t Hold(int fd, const FileIdentity& identity);
  // Whether another holds the file that the link at `path` points to.
  bool HeldElsewhere(const std::filesystem::path& path) const;

  std::filesystem::path folder_;
  FileTable<OpenFile> files_;
  std::vector<HeldFile> held_;
  uint16_t ioResult_ = 0;
  ErrorNote* note_ = nullptr;
};

}  // namespace tamsel
