// The DOS services of the platform layer on Linux: drives A: and B: stand on
// block devices or image files named by TAMSEL_DRIVE_A and TAMSEL_DRIVE_B,
// files live in the current directory, the clock is the local time. The
// terminal platform owns one and forwards these services to it.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "linux/drives.h"
#include "linux/error_note.h"
#include "system/boot_sector.h"
#include "linux/host_files.h"
#include "system/platform.h"

namespace tamsel {

// What stands in for each drive. An unset variable is std::nullopt.
struct DriveSetup {
  std::optional<std::string> driveA;
  std::optional<std::string> driveB;
  // The gang: target drives written together, separated by ",", each as a
  // drive's variable names it (a path, or a ":" list of paths).
  std::optional<std::string> gang = std::nullopt;

  // TAMSEL_DRIVE_A, TAMSEL_DRIVE_B and TAMSEL_GANG from the environment.
  static DriveSetup FromEnvironment();
};

// The drives of a gang, in their order: the text between the ",".
std::vector<std::string> GangDrives(std::string_view gang);

// The default device of a drive whose variable is unset: /dev/fd0 for A:
// (driveNumber 1), /dev/fd1 for B: (2).
std::string DefaultDrivePath(uint8_t driveNumber);

// Whether the drive with this letter can be used, asked before the screen
// starts: an empty text when it can (or when the letter is not A or B, which
// the command line handles), else the message to print on standard error,
// telling how to set the variable. B: without a backing of its own is the
// one drive A:, and can be used when A: can.
std::string DriveSetupProblem(char driveLetter);
std::string DriveSetupProblem(char driveLetter, const DriveSetup& setup);

// Whether a drive's list (TAMSEL_DRIVE_A or TAMSEL_DRIVE_B, at any place in
// it) names the swap file of the folder, asked before the screen starts: the
// swap file is made anew from each source, so a diskette that is that file
// would be emptied or copied onto itself. A path names it when it leads
// there, written in any way and through any symbolic links (the name's
// letters in either case, as the file services find the swap file), or is
// the same file under a second name. An empty text when no list names it,
// else a line for standard error naming the variable.
std::string SwapFileDriveProblem(std::string_view swapFile, const std::filesystem::path& folder);
std::string SwapFileDriveProblem(std::string_view swapFile, const std::filesystem::path& folder,
                                 const DriveSetup& setup);

// Whether the gang can be used, asked before the screen starts: an empty
// text when it can (or when no gang is named), else the message for
// standard error. A gang is refused when it names no drive or more than
// MaxGangDrives, has a drive with no path, names the source drive (the
// drive with this letter) or the swap file, or names one device or file
// in two of its drives: a drive written twice at once, or the master
// written over, would be a lost diskette.
std::string GangSetupProblem(char sourceLetter, std::string_view swapFile,
                             const std::filesystem::path& folder);
std::string GangSetupProblem(char sourceLetter, std::string_view swapFile,
                             const std::filesystem::path& folder, const DriveSetup& setup);

// Milliseconds of a clock that only goes forward.
uint64_t MonotonicMs();

// The current folder, where the swap file is made. When it cannot be used
// (it has been removed, or may not be looked at), nothing, and the system's
// reason in `problem`.
std::optional<std::filesystem::path> CurrentFolder(std::string& problem);

class LinuxSystem {
 public:
  // Drives from the environment, files in the current directory.
  LinuxSystem();
  LinuxSystem(const DriveSetup& setup, std::filesystem::path folder);

  uint16_t AbsoluteDiskRead(uint8_t drive, uint16_t count, uint16_t first,
                            uint8_t* buffer);
  uint16_t AbsoluteDiskWrite(uint8_t drive, uint16_t count, uint16_t first,
                             const uint8_t* buffer);
  uint16_t DiskReset(uint8_t drive);
  int32_t DiskSize(uint8_t drive);
  uint8_t DriveParameterBlock(uint8_t drive);
  void NewDisketteConfirmed(uint8_t drive);
  MediumIdentity IdentifyMedium(uint8_t drive);
  std::string DriveMediumName(uint8_t drive);
  EmptyDrive WhyDriveEmpty(uint8_t drive);
  SystemError LastSystemError() const { return note_.Last(); }
  uint8_t GangDriveCount() const { return static_cast<uint8_t>(gang_.size()); }
  SystemError GangDriveError(uint8_t drive) const;

  FindResult FindFirst(std::string_view pattern, uint8_t attributes);
  FileHandle FileCreate(std::string_view name, uint16_t recordSize,
                        FileSharing sharing = FileSharing::Compatible);
  FileHandle FileOpen(std::string_view name, uint16_t recordSize, FileAccess access,
                      FileSharing sharing = FileSharing::Compatible);
  void FileSeek(FileHandle file, uint32_t record, SeekOrigin origin);
  std::string TrueName(std::string_view name);
  void BlockRead(FileHandle file, uint8_t* buffer, uint16_t records, uint16_t* moved);
  void BlockWrite(FileHandle file, const uint8_t* buffer, uint16_t records,
                  uint16_t* moved);
  void FileClose(FileHandle file);
  uint16_t TakeIoResult();
  uint16_t AppendRecord(std::string_view path, std::string_view record) {
    return files_.AppendRecord(path, record);
  }

  int32_t MaxAvail();
  int32_t MemAvail();
  DosTime GetTime();
  DosDate GetDate();
  int16_t UtcOffsetMinutes();
  std::string EnvironmentVariable(std::string_view name);

  uint16_t EquipmentList();
  uint8_t SingleFloppyDrive() { return singleFloppy_; }
  void SetSingleFloppyDrive(uint8_t drive) { singleFloppy_ = drive; }
  uint8_t RomModelByte() { return 0xFC; }  // an AT
  std::array<uint8_t, 8> RomBiosDate();

  // Milliseconds since midnight, local time, following the clock that only
  // goes forward since the start: a change of the system's clock does not
  // make the timer jump.
  uint64_t MillisecondsOfDay() const;

  void WriteStandardOutput(std::string_view text) { standardOutput_ += text; }
  // Writes the text held for standard output, once the screen is given back.
  void FlushStandardOutput();

  // The backing that drive 1 = A or 2 = B stands on; with one drive B: is
  // the same drive as A:. From 3 on, the gang's drives. Null for other
  // numbers.
  DriveBacking* Backing(uint8_t drive);
  bool TwoDrives() const { return twoDrives_; }

 private:
  // Whether the diskette in the drive is a file open through the file
  // services (the swap file under another name): such a diskette is neither
  // read nor written, so that the swap file is never copied onto itself.
  bool MediumIsOpenFile(const DriveBacking& backing) const;
  // Forgets the reason of the drive's last failed operation: a gang drive
  // keeps its own, A: and B: share the system's.
  void ForgetDriveError(uint8_t drive);
  // The first sector of the diskette in the drive (1 = A), or nothing.
  std::optional<std::array<uint8_t, SectorBytes>> BootSector(uint8_t drive);

  // The system's reason for the last failed drive or file operation; each
  // such operation starts by forgetting the one before.
  ErrorNote note_;
  DriveBacking driveA_;
  DriveBacking driveB_;
  // The gang's drives, each with the reason for its own last failure, so
  // that each can be written in a thread of its own.
  struct GangDrive {
    explicit GangDrive(std::string_view paths) : backing(paths) {}
    DriveBacking backing;
    ErrorNote note;
  };
  std::vector<std::unique_ptr<GangDrive>> gang_;
  bool twoDrives_;
  uint8_t singleFloppy_ = 0;
  HostFiles files_;
  std::string standardOutput_;
  uint64_t startMs_;       // the clock that only goes forward, at start
  uint64_t startOfDayMs_;  // local time of day at start
};

}  // namespace tamsel
