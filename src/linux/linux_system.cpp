/*
 * Provides the DOS-style services of the Linux platform layer: absolute disk reads and writes,
 * file calls, memory, clock and machine figures. Drive numbers map through Backing to A:, to B:
 * (which falls back to A: when there is only one drive) and to the gang's drives from
 * GangFirstDrive on. The disk reads, writes, resets and size queries, and the file create, open,
 * seek, read, write and close calls, each begin by forgetting the previous failure in the matching
 * ErrorNote, so LastSystemError or GangDriveError then report only that call. The free setup
 * checks, run before the screen starts, resolve drive paths through symbolic links and file
 * identities. They refuse a drive that is the swap file, the source drive, or a second name for
 * another gang drive. Time of day is read once from the local clock and then advanced by the
 * monotonic clock.
 */
#include "linux/linux_system.h"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <utility>
#include <vector>

#include "system/boot_sector.h"
#include "system/dos_files.h"

namespace tamsel {

namespace {

// What a DOS program could hope for below 640K; a Linux process has more,
// but the callers reason in these figures.
constexpr int64_t ConventionalMemory = 640 * 1024;

// A variable set to the empty text counts as unset, so TAMSEL_DRIVE_A= with nothing after it falls
// back to the default device.
std::optional<std::string> Variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// stat follows symbolic links, so a dangling link to a device counts as missing.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// The drive's variable text when set, else /dev/fd0 or /dev/fd1 by drive number.
std::string SpecOf(const std::optional<std::string>& variable, uint8_t driveNumber) {
  return variable ? *variable : DefaultDrivePath(driveNumber);
}

// Available physical pages times page size, capped at 640K. When sysconf cannot say (zero or -1),
// the full 640K is reported. Example: 100000 pages of 4096 bytes is 409600000 bytes, so the result
// is 655360.
int32_t FreeMemory() {
  long pages = ::sysconf(_SC_AVPHYS_PAGES);
  long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return static_cast<int32_t>(ConventionalMemory);
  // The product is taken in 64 bits because it easily passes 2^31 on a modern host; the min with
  // the cap keeps the cast to int32_t in range.
  int64_t bytes = int64_t{pages} * pageSize;
  return static_cast<int32_t>(std::min(bytes, ConventionalMemory));
}

// A path made absolute against `base`, its folders resolved to the real ones
// (links, "." and ".."), the last part as written. Empty for a path that ends
// in a folder, which is never the swap file.
std::filesystem::path Placed(const std::filesystem::path& path, const std::filesystem::path& base) {
  const std::filesystem::path full = path.is_absolute() ? path : base / path;
  const std::filesystem::path leaf = full.filename();
  // A trailing "/" gives an empty filename, and "." and ".." name folders too, so none of them can
  // be a file's place.
  if (leaf.empty() || leaf == "." || leaf == "..") return {};
  std::error_code error;
  // Only the parent is resolved: the leaf stays as written, so a link at the last part is not
  // followed here; PlacesReached follows it one step at a time.
  std::filesystem::path parent = std::filesystem::weakly_canonical(full.parent_path(), error);
  // When resolution fails, a purely lexical clean-up is used instead of giving up.
  if (error) parent = full.parent_path().lexically_normal();
  return parent / leaf;
}

// Every place a drive's path leads to: the path itself, then what each
// symbolic link on the way names, also a link to a file not made yet.
std::vector<std::filesystem::path> PlacesReached(const std::string& path,
                                                 const std::filesystem::path& folder) {
  // Example: with folder /w, where "a.img" is a link to "img/b.img", the result is /w/a.img then
  // /w/img/b.img.
  std::vector<std::filesystem::path> places;
  std::filesystem::path next = path;
  std::filesystem::path base = folder;
  // No more links than the system follows: a loop of links ends.
  for (int links = 0; links <= 40; ++links) {
    // Each target is made absolute against the folder of the link that named it, as the system
    // resolves relative link targets.
    const std::filesystem::path at = Placed(next, base);
    if (at.empty()) break;
    places.push_back(at);
    std::error_code error;
    // symlink_status does not follow the link, so each link itself is seen. A non-link, a missing
    // target or an error ends the chain after its place was recorded, which is how a link to a
    // file not made yet still yields that file's place.
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(at, error))) break;
    next = std::filesystem::read_symlink(at, error);
    if (error) break;
    base = at.parent_path();
  }
  return places;
}

// The swap file as a file of its own. A link of its name is not: a source
// read replaces the link, and DOITAGAIN only reads what it names (a drive
// whose diskette that is refuses to be written while the swap file is open).
std::optional<FileIdentity> SwapFileIdentity(std::string_view swapFile,
                                             const std::filesystem::path& folder) {
  // The name is put through the file services' TrueName, so the swap file is looked for where
  // those services would make it.
  const std::string path = HostFiles(folder).TrueName(swapFile);
  struct stat st {};
  // lstat does not follow links, so a swap name that is itself a link, or that does not exist yet,
  // has no identity and only the place comparison applies.
  if (::lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return std::nullopt;
  return IdentityOfPath(path);
}

// Whether a path of a drive's list leads to the swap file's place, or is the
// swap file under another name.
bool NamesSwapFile(const std::string& path, const std::filesystem::path& swapPlace,
                   const std::optional<FileIdentity>& swapIdentity,
                   const std::filesystem::path& folder) {
  if (path.empty()) return false;
  // First by place: any step of the path's link chain that lies in the swap file's folder, with a
  // name SameDosName accepts, is a hit.
  for (const std::filesystem::path& place : PlacesReached(path, folder)) {
    if (place.parent_path() == swapPlace.parent_path() &&
        SameDosName(place.filename().string(), swapPlace.filename().string())) {
      return true;
    }
  }
  // Then by identity: a second name for the same file, such as a hard link, is caught by comparing
  // identities. When the swap file has none, this check is skipped.
  const std::filesystem::path given(path);
  const std::filesystem::path full = given.is_absolute() ? given : folder / given;
  return swapIdentity && IdentityOfPath(full.string()) == swapIdentity;
}

uint64_t LocalTimeOfDayMs() {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  struct tm local {};
  const time_t seconds = now.tv_sec;
  ::localtime_r(&seconds, &local);
  // Example: 13:05:07.250 gives ((13*60+5)*60+7)*1000+250 = 47107250.
  return ((uint64_t(local.tm_hour) * 60 + uint64_t(local.tm_min)) * 60 + uint64_t(local.tm_sec)) *
             1000 +
         uint64_t(now.tv_nsec) / 1000000;
}

}  // namespace

DriveSetup DriveSetup::FromEnvironment() {
  return {Variable("TAMSEL_DRIVE_A"), Variable("TAMSEL_DRIVE_B"), Variable("TAMSEL_GANG")};
}

std::vector<std::string> GangDrives(std::string_view gang) { return SplitList(gang, ','); }

std::string DefaultDrivePath(uint8_t driveNumber) {
  return driveNumber == 2 ? "/dev/fd1" : "/dev/fd0";
}

std::string DriveSetupProblem(char driveLetter) {
  return DriveSetupProblem(driveLetter, DriveSetup::FromEnvironment());
}

std::string DriveSetupProblem(char driveLetter, const DriveSetup& setup) {
  // Lower-case letters are accepted, so 'b' is checked as 'B'.
  char letter = driveLetter >= 'a' && driveLetter <= 'z'
                    ? static_cast<char>(driveLetter - 'a' + 'A')
                    : driveLetter;
  if (letter != 'A' && letter != 'B') return {};
  uint8_t number = letter == 'A' ? 1 : 2;
  const std::optional<std::string>& variable = number == 1 ? setup.driveA : setup.driveB;
  std::string device = DefaultDrivePath(number);
  // A set variable is accepted without looking at its path; only the default device is looked for
  // on disk.
  if (variable || Exists(device)) return {};
  // With one drive, B: is the same drive as A:, and usable when A: is.
  if (number == 2 && (setup.driveA || Exists(DefaultDrivePath(1)))) return {};
  // Example: for 'b' with neither variable set and neither /dev/fd0 nor /dev/fd1 present, the
  // message names TAMSEL_DRIVE_B and /dev/fd1.
  std::string name = std::string("TAMSEL_DRIVE_") + letter;
  return std::string("tamsel: drive ") + letter + ": cannot be used: " + name +
         " is not set and " + device + " does not exist.\n" + "Set " + name +
         " to a floppy drive's device or to a diskette image file, for example\n" + "  " +
         name + "=/dev/sdb            (a USB floppy drive)\n" + "  " + name +
         "=master.img:blank.img (images given one after another, at each \"Insert\" prompt)\n";
}

std::string SwapFileDriveProblem(std::string_view swapFile, const std::filesystem::path& folder) {
  return SwapFileDriveProblem(swapFile, folder, DriveSetup::FromEnvironment());
}

std::string SwapFileDriveProblem(std::string_view swapFile, const std::filesystem::path& folder,
                                 const DriveSetup& setup) {
  // The swap file's place and identity are worked out once; each path of both drive lists is then
  // tested, and the first hit decides the message.
  const std::filesystem::path swapPlace = Placed(HostName(swapFile), folder);
  const std::optional<FileIdentity> swapIdentity = SwapFileIdentity(swapFile, folder);
  for (const auto& [variable, list] : {std::pair{"TAMSEL_DRIVE_A", &setup.driveA},
                                       std::pair{"TAMSEL_DRIVE_B", &setup.driveB}}) {
    // An unset variable means the default device, which is not examined here.
    if (!*list) continue;
    // DrivePaths splits a ":" list, so the swap file is found at any position, for example as the
    // second image of master.img:SWAP.DAT.
    for (const std::string& path : DrivePaths(**list)) {
      if (!NamesSwapFile(path, swapPlace, swapIdentity, folder)) continue;
      return std::string("tamsel: ") + variable + " names the swap file " + std::string(swapFile) +
             " (as \"" + path + "\"); the swap file cannot be a diskette.\n";
    }
  }
  return {};
}

namespace {

// Whether two paths of drives' lists name one diskette or drive: they lead
// to the same place, or to the same file or device under two names.
bool SameDrivePath(const std::string& a, const std::string& b, const std::filesystem::path& folder) {
  if (a.empty() || b.empty()) return false;
  // First by place: the two link chains share some resolved step, for example when one path is a
  // link to the other.
  const auto placesA = PlacesReached(a, folder);
  for (const std::filesystem::path& place : PlacesReached(b, folder)) {
    if (std::find(placesA.begin(), placesA.end(), place) != placesA.end()) return true;
  }
  auto full = [&](const std::string& path) {
    const std::filesystem::path given(path);
    return (given.is_absolute() ? given : folder / given).string();
  };
  struct stat sa {}, sb {};
  // If either path cannot be looked at, the two are not taken to be the same.
  if (::stat(full(a).c_str(), &sa) != 0 || ::stat(full(b).c_str(), &sb) != 0) return false;
  // Same device and inode: one file under two spellings or two hard links.
  if (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino) return true;
  // Two device nodes of one drive.
  return S_ISBLK(sa.st_mode) && S_ISBLK(sb.st_mode) && sa.st_rdev == sb.st_rdev;
}

}  // namespace

std::string GangSetupProblem(char sourceLetter, std::string_view swapFile,
                             const std::filesystem::path& folder) {
  return GangSetupProblem(sourceLetter, swapFile, folder, DriveSetup::FromEnvironment());
}

std::string GangSetupProblem(char sourceLetter, std::string_view swapFile,
                             const std::filesystem::path& folder, const DriveSetup& setup) {
  if (!setup.gang) return {};
  const std::vector<std::string> drives = GangDrives(*setup.gang);
  const std::string start = "tamsel: TAMSEL_GANG ";
  // The count is checked before any path, so an over-long list is reported by its size alone.
  if (drives.size() > MaxGangDrives) {
    return start + "names " + std::to_string(drives.size()) + " drives; a gang has at most " +
           std::to_string(MaxGangDrives) + ".\n";
  }
  std::vector<std::vector<std::string>> lists;
  // An empty path anywhere in a drive's list stops the check, and the drive is named by its
  // 1-based position in the gang text.
  for (size_t i = 0; i < drives.size(); ++i) {
    std::vector<std::string> paths = DrivePaths(drives[i]);
    for (const std::string& path : paths) {
      if (path.empty()) {
        return start + "has a drive without a path (drive " + std::to_string(i + 1) + " of \"" +
               *setup.gang + "\"); separate the drives with \",\" and the images of one drive with \":\".\n";
      }
    }
    lists.push_back(std::move(paths));
  }
  // The source drive: B: without a backing of its own is A:.
  const char letter = sourceLetter >= 'a' && sourceLetter <= 'z'
                          ? static_cast<char>(sourceLetter - 'a' + 'A')
                          : sourceLetter;
  // The same rule as Backing: B: is its own drive only when TAMSEL_DRIVE_B is set or /dev/fd1
  // exists. Otherwise the source paths are A:'s, so a gang naming A:'s device is caught even when
  // the user chose B:. Any letter other than B counts as A:.
  const uint8_t source = letter == 'B' && (setup.driveB || Exists(DefaultDrivePath(2))) ? 2 : 1;
  const std::vector<std::string> sourcePaths =
      DrivePaths(SpecOf(source == 1 ? setup.driveA : setup.driveB, source));
  const std::filesystem::path swapPlace = Placed(HostName(swapFile), folder);
  const std::optional<FileIdentity> swapIdentity = SwapFileIdentity(swapFile, folder);
  // For each path, checks run in order: swap file, then source drive, then the drives after this
  // one. The first problem found is the one reported.
  for (size_t i = 0; i < lists.size(); ++i) {
    for (const std::string& path : lists[i]) {
      if (NamesSwapFile(path, swapPlace, swapIdentity, folder)) {
        return start + "names the swap file " + std::string(swapFile) + " (as \"" + path +
               "\"); the swap file cannot be a diskette.\n";
      }
      for (const std::string& sourcePath : sourcePaths) {
        if (SameDrivePath(path, sourcePath, folder)) {
          return start + "names the source drive " + std::string(1, source == 1 ? 'A' : 'B') +
                 ": (as \"" + path + "\"); the master must not be written over.\n";
        }
      }
      // Comparing only with later drives covers each pair of drives once; paths are compared only
      // across different drives.
      for (size_t j = i + 1; j < lists.size(); ++j) {
        for (const std::string& other : lists[j]) {
          if (SameDrivePath(path, other, folder)) {
            return start + "names one drive twice (\"" + path + "\" and \"" + other +
                   "\"); each drive of a gang is written on its own.\n";
          }
        }
      }
    }
  }
  return {};
}

std::optional<std::filesystem::path> CurrentFolder(std::string& problem) {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::current_path(error);
  if (!error) return folder;
  problem = error.message();
  return std::nullopt;
}

// current_path without an error code throws std::filesystem::filesystem_error when the folder
// cannot be used; CurrentFolder is the way to test that first.
LinuxSystem::LinuxSystem()
    : LinuxSystem(DriveSetup::FromEnvironment(), std::filesystem::current_path()) {}

// twoDrives_ uses the same rule as DriveSetupProblem and GangSetupProblem. Members are initialised
// in declaration order, which puts the two clock readings last and back to back, so startMs_ and
// startOfDayMs_ describe nearly one moment.
LinuxSystem::LinuxSystem(const DriveSetup& setup, std::filesystem::path folder)
    : driveA_(SpecOf(setup.driveA, 1)),
      driveB_(SpecOf(setup.driveB, 2)),
      twoDrives_(setup.driveB.has_value() || Exists(DefaultDrivePath(2))),
      files_(std::move(folder)),
      startMs_(MonotonicMs()),
      startOfDayMs_(LocalTimeOfDayMs()) {
  // A:, B: and the file services all record into the one shared note_.
  driveA_.ReportErrorsTo(&note_);
  driveB_.ReportErrorsTo(&note_);
  files_.ReportErrorsTo(&note_);
  if (setup.gang) {
    for (const std::string& paths : GangDrives(*setup.gang)) {
      // Drives past MaxGangDrives are dropped here without a message; GangSetupProblem is what
      // refuses such a list.
      if (gang_.size() == MaxGangDrives) break;
      gang_.push_back(std::make_unique<GangDrive>(paths));
      // Each GangDrive is held by unique_ptr, so the address of its note, handed to its backing,
      // stays valid as gang_ grows.
      gang_.back()->backing.ReportErrorsTo(&gang_.back()->note);
    }
  }
}

DriveBacking* LinuxSystem::Backing(uint8_t drive) {
  if (drive == 1) return &driveA_;
  if (drive == 2) return twoDrives_ ? &driveB_ : &driveA_;
  // The first test keeps drive - GangFirstDrive non-negative before it is compared with the gang's
  // size.
  if (drive >= GangFirstDrive && drive - GangFirstDrive < static_cast<int>(gang_.size())) {
    return &gang_[drive - GangFirstDrive]->backing;
  }
  return nullptr;
}

// A:, B: and unknown numbers give an empty SystemError; their reason is read through
// LastSystemError.
SystemError LinuxSystem::GangDriveError(uint8_t drive) const {
  if (drive < GangFirstDrive || drive - GangFirstDrive >= static_cast<int>(gang_.size())) return {};
  return gang_[drive - GangFirstDrive]->note.Last();
}

// Any number outside the gang, including an unknown one, clears the shared note.
void LinuxSystem::ForgetDriveError(uint8_t drive) {
  if (drive >= GangFirstDrive && drive - GangFirstDrive < static_cast<int>(gang_.size())) {
    gang_[drive - GangFirstDrive]->note.Forget();
  } else {
    note_.Forget();
  }
}

// ---------------- Disks ----------------

bool LinuxSystem::MediumIsOpenFile(const DriveBacking& backing) const {
  // The medium is compared by file identity, so an image reached under any name counts; a path
  // with no identity never counts as open.
  const std::optional<FileIdentity> medium = IdentityOfPath(backing.Current());
  return medium && files_.IsOpen(*medium);
}

uint16_t LinuxSystem::AbsoluteDiskRead(uint8_t drive, uint16_t count, uint16_t first,
                                       uint8_t* buffer) {
  // Here drive is 0-based (0 = A:), as in the DOS absolute disk calls, while Backing and the notes
  // count from 1 = A:; hence the +1.
  ForgetDriveError(static_cast<uint8_t>(drive + 1));
  DriveBacking* backing = Backing(static_cast<uint8_t>(drive + 1));
  if (backing == nullptr) return dos::DiskUnknownUnit;
  // Refused before the backing is touched, so an open file is neither read as a diskette nor
  // overwritten by one.
  if (MediumIsOpenFile(*backing)) return dos::SharingViolation;
  return backing->Read(count, first, buffer);
}

uint16_t LinuxSystem::AbsoluteDiskWrite(uint8_t drive, uint16_t count, uint16_t first,
                                        const uint8_t* buffer) {
  ForgetDriveError(static_cast<uint8_t>(drive + 1));
  DriveBacking* backing = Backing(static_cast<uint8_t>(drive + 1));
  if (backing == nullptr) return dos::DiskUnknownUnit;
  if (MediumIsOpenFile(*backing)) return dos::SharingViolation;
  return backing->Write(count, first, buffer);
}

uint16_t LinuxSystem::DiskReset(uint8_t drive) {
  ForgetDriveError(static_cast<uint8_t>(drive + 1));
  DriveBacking* backing = Backing(static_cast<uint8_t>(drive + 1));
  return backing == nullptr ? dos::DiskUnknownUnit : backing->Reset();
}

// Takes a 1-based drive and reads sector 0 only; any nonzero result from Read gives nothing. It
// does not clear the note; its callers do.
std::optional<std::array<uint8_t, SectorBytes>> LinuxSystem::BootSector(uint8_t drive) {
  DriveBacking* backing = Backing(drive);
  if (backing == nullptr) return std::nullopt;
  std::array<uint8_t, SectorBytes> sector{};
  if (backing->Read(1, 0, sector.data()) != 0) return std::nullopt;
  return sector;
}

int32_t LinuxSystem::DiskSize(uint8_t drive) {
  // Here drive is 1-based, unlike in the absolute disk calls; -1 means the boot sector could not
  // be read.
  ForgetDriveError(drive);
  auto sector = BootSector(drive);
  return sector ? DosDiskSize(sector->data(), sector->size()) : -1;
}

uint8_t LinuxSystem::DriveParameterBlock(uint8_t drive) {
  ForgetDriveError(drive);
  auto sector = BootSector(drive);
  // 0xFF when the boot sector could not be read.
  return sector ? DosDriveParameterBlock(sector->data(), sector->size()) : 0xFF;
}

void LinuxSystem::NewDisketteConfirmed(uint8_t drive) {
  // An unknown drive number is ignored.
  if (DriveBacking* backing = Backing(drive)) backing->NewDiskette();
}

MediumIdentity LinuxSystem::IdentifyMedium(uint8_t drive) {
  DriveBacking* backing = Backing(drive);
  return backing == nullptr ? MediumIdentity{} : backing->Identify();
}

std::string LinuxSystem::DriveMediumName(uint8_t drive) {
  const DriveBacking* backing = Backing(drive);
  return backing == nullptr ? std::string() : backing->Current();
}

EmptyDrive LinuxSystem::WhyDriveEmpty(uint8_t drive) {
  const DriveBacking* backing = Backing(drive);
  return backing == nullptr ? EmptyDrive{} : backing->WhyEmpty();
}

// ---------------- Files ----------------

FindResult LinuxSystem::FindFirst(std::string_view pattern, uint8_t attributes) {
  uint8_t drive = 0;
  // When DriveSearchMask finds a drive in the pattern, that drive's directory is searched through
  // raw sector reads and the file services are not used. This path leaves the error notes as they
  // were.
  if (auto mask = DriveSearchMask(pattern, &drive)) {
    DriveBacking* backing = Backing(drive);
    if (backing == nullptr) return {dos::PathNotFound, 0};
    return FindOnDiskette(
        [backing](uint16_t first, uint16_t count, uint8_t* buffer) {
          return backing->Read(count, first, buffer);
        },
        *mask, attributes);
  }
  return files_.FindFirst(pattern, attributes);
}

FileHandle LinuxSystem::FileCreate(std::string_view name, uint16_t recordSize,
                                   FileSharing sharing) {
  note_.Forget();
  // The diskettes in the drives now: a file that is one of them is never
  // emptied to become the new file.
  std::vector<FileIdentity> media;
  // Every drive's current medium, gang drives included, is collected by identity; a path with no
  // identity is left out.
  for (const DriveBacking* backing : {&driveA_, &driveB_}) {
    if (auto medium = IdentityOfPath(backing->Current())) media.push_back(*medium);
  }
  for (const auto& drive : gang_) {
    if (auto medium = IdentityOfPath(drive->backing.Current())) media.push_back(*medium);
  }
  return files_.Create(name, recordSize, media, sharing);
}

FileHandle LinuxSystem::FileOpen(std::string_view name, uint16_t recordSize, FileAccess access,
                                 FileSharing sharing) {
  note_.Forget();
  return files_.Open(name, recordSize, access, sharing);
}

void LinuxSystem::FileSeek(FileHandle file, uint32_t record, SeekOrigin origin) {
  note_.Forget();
  files_.Seek(file, record, origin);
}

std::string LinuxSystem::TrueName(std::string_view name) { return files_.TrueName(name); }

void LinuxSystem::BlockRead(FileHandle file, uint8_t* buffer, uint16_t records, uint16_t* moved) {
  note_.Forget();
  files_.BlockRead(file, buffer, records, moved);
}

void LinuxSystem::BlockWrite(FileHandle file, const uint8_t* buffer, uint16_t records,
                             uint16_t* moved) {
  note_.Forget();
  files_.BlockWrite(file, buffer, records, moved);
}

void LinuxSystem::FileClose(FileHandle file) {
  note_.Forget();
  files_.Close(file);
}

uint16_t LinuxSystem::TakeIoResult() { return files_.TakeIoResult(); }

// ---------------- Memory, clock, machine ----------------

int32_t LinuxSystem::MaxAvail() { return FreeMemory(); }

int32_t LinuxSystem::MemAvail() { return FreeMemory(); }

DosTime LinuxSystem::GetTime() {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  struct tm local {};
  time_t seconds = now.tv_sec;
  ::localtime_r(&seconds, &local);
  DosTime t;
  t.hours = static_cast<uint8_t>(local.tm_hour);
  t.minutes = static_cast<uint8_t>(local.tm_min);
  t.seconds = static_cast<uint8_t>(std::min(local.tm_sec, 59));  // a leap second
  // tv_nsec divided by 10^7 gives 0 to 99: 987654321 ns gives 98.
  t.hundredths = static_cast<uint8_t>(now.tv_nsec / 10000000);
  return t;
}

uint64_t MonotonicMs() {
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  // Example: 12 s and 345678901 ns give 12345 ms.
  return uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1000000;
}

uint64_t LinuxSystem::MillisecondsOfDay() const {
  // The sum is not reduced modulo a day: a start at 86399000 followed by 2000 ms running gives
  // 86401000.
  return startOfDayMs_ + (MonotonicMs() - startMs_);
}

void LinuxSystem::FlushStandardOutput() {
  // The held text is written as raw bytes and then flushed; clearing it afterwards means a second
  // call writes nothing.
  std::fwrite(standardOutput_.data(), 1, standardOutput_.size(), stdout);
  std::fflush(stdout);
  standardOutput_.clear();
}

DosDate LinuxSystem::GetDate() {
  time_t seconds = ::time(nullptr);
  struct tm local {};
  ::localtime_r(&seconds, &local);
  // tm_year counts from 1900 and tm_mon from 0, so both are shifted.
  return {static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint8_t>(local.tm_mon + 1),
          static_cast<uint8_t>(local.tm_mday)};
}

int16_t LinuxSystem::UtcOffsetMinutes() {
  time_t seconds = ::time(nullptr);
  struct tm local {};
  ::localtime_r(&seconds, &local);
  // tm_gmtoff is seconds east of UTC, so 3600 gives 60 and 19800 gives 330.
  return static_cast<int16_t>(local.tm_gmtoff / 60);
}

std::string LinuxSystem::EnvironmentVariable(std::string_view name) {
  // Unlike Variable, an empty value comes back as it is, and an unset variable also gives empty
  // text, so the two cannot be told apart.
  const char* value = std::getenv(std::string(name).c_str());
  return value == nullptr ? std::string() : std::string(value);
}

uint16_t LinuxSystem::EquipmentList() {
  // Bit 0: floppy drives present; bits 4-5 = 10b: 80x25 colour at start-up;
  // bits 6-7: floppy drives minus one.
  return static_cast<uint16_t>(0x0021 | (twoDrives_ ? 0x0040 : 0));
}

std::array<uint8_t, 8> LinuxSystem::RomBiosDate() {
  return {'0', '6', '/', '1', '0', '/', '9', '2'};
}

}  // namespace tamsel
