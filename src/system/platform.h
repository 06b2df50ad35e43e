// The platform layer: the DOS and BIOS services that the whole program stands
// on, kept in their DOS and BIOS terms. Everything above this layer reaches
// the operating system only through `Sys()`. The Linux implementation stands
// on the terminal, block devices or image files and the system clock; the
// tests run on an in-memory implementation.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tamsel {

// The width of the text screen in cells: video memory, the work buffer and
// the screen composed of windows are all this wide.
inline constexpr uint8_t TextColumns = 80;

// Keyboard service (INT 16h): one keystroke as the BIOS delivers it.
struct Keystroke {
  uint8_t character = 0;  // 0 or 0xE0 marks an extended key
  uint8_t scanCode = 0;
};

// DOS get time (function 2Ch).
struct DosTime {
  uint8_t hours = 0;
  uint8_t minutes = 0;
  uint8_t seconds = 0;
  uint8_t hundredths = 0;
};

// DOS get date (function 2Ah).
struct DosDate {
  uint16_t year = 1980;
  uint8_t month = 1;
  uint8_t day = 1;
};

// DOS find first (function 4Eh): error 0 when an entry matched.
struct FindResult {
  uint16_t error = 18;  // DOS "no more files"
  int32_t size = 0;
};

// Video BIOS function 03h: the cursor of a display page, as the BIOS holds it
// (0-based row in DH and column in DL, shape in CH and CL).
struct BiosCursor {
  uint8_t row = 0;
  uint8_t column = 0;
  uint8_t startLine = 0;
  uint8_t endLine = 0;
};

// Video BIOS function 0Fh.
struct VideoState {
  uint8_t mode = 3;
  uint8_t columns = TextColumns;
  uint8_t activePage = 0;
};

// Video BIOS function 1Ah, AL = 0: supported tells whether the call answered
// with 1Ah in AL; active is the display combination code in BL.
struct DisplayCombination {
  bool supported = false;
  uint8_t active = 0;
  uint8_t alternate = 0;
};

// Mouse driver (INT 33h) answers. Positions are virtual pixels, eight to a
// text cell in both directions.
struct MouseResetResult {
  uint16_t status = 0;  // 0xFFFF when a driver answered
  uint16_t buttons = 0;
};

struct MouseState {
  uint16_t buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
  uint16_t x = 0;
  uint16_t y = 0;
};

struct MouseButtonData {
  uint16_t buttons = 0;  // current button state
  uint16_t count = 0;    // presses or releases since the last query
  uint16_t x = 0;
  uint16_t y = 0;
};

// What a drive holds, as far as the system can tell one diskette from
// another: an image file by its device, inode and time of creation (replaced,
// renamed over, or removed and made again, even under a reused inode number,
// it is another diskette); a block device by its device number and by the
// count of diskette changes its driver has reported, since the diskettes put
// into one drive all look alike from here.
struct MediumIdentity {
  bool present = false;  // something is in the drive
  bool file = false;     // an image file, told apart by device, inode and birth
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t born = 0;     // nanoseconds; 0 where the file system does not keep it
  // A block device: the diskettes seen taken out or changed under a transfer
  // since the program started.
  uint64_t changes = 0;
  bool operator==(const MediumIdentity&) const = default;
};

// Why a drive holds nothing that can be read, as far as the system can
// tell. The words the user reads are the program's own.
enum class EmptyDriveReason : uint8_t {
  None = 0,      // something is in the drive, or the system cannot tell why not
  NoSuchPath,    // the path named for the drive does not exist
  NotADiskette,  // the path names what cannot hold a diskette: a folder, a FIFO,
                 // a character device
  NoDiskette,    // no diskette is in the drive: a block device without a medium,
                 // or a list of images that is used up
};
struct EmptyDrive {
  EmptyDriveReason reason = EmptyDriveReason::None;
  std::string path;  // the path named for the drive, as given; empty when none
};

// What the operating system said about a drive or file operation that
// failed: its error number, the file or device concerned, and its own words.
struct SystemError {
  int code = 0;        // 0: the system gave no reason
  std::string name;    // the file or device, as the program or the user named it
  std::string reason;  // "No space left on device"
};

// Called when the program is asked from outside to end (a termination or
// hang-up signal on Linux); it ends the program and does not return.
using TerminationHandler = void (*)();

// Bits of the BIOS shift-state word at 40:17h.
namespace shift {
inline constexpr uint16_t RightShift = 0x01;
inline constexpr uint16_t LeftShift = 0x02;
inline constexpr uint16_t Ctrl = 0x04;
inline constexpr uint16_t Alt = 0x08;
inline constexpr uint16_t NumLock = 0x20;
}  // namespace shift

// Mouse buttons as the driver numbers them in its state word.
namespace button {
inline constexpr uint16_t Left = 0x01;
inline constexpr uint16_t Right = 0x02;
inline constexpr uint16_t Middle = 0x04;
}  // namespace button

// An open file of the DOS file services; 0 is no file.
using FileHandle = uint16_t;

// Access modes of DOS open (function 3Dh, AL).
enum class FileAccess : uint8_t { ReadOnly = 0, ReadWrite = 2 };
// Sharing modes of DOS open (function 3Dh, AL bits 4-6). Compatible takes no
// hold on the file. DenyAll ("deny read/write") holds the file for this run
// until the program ends, whatever closes and opens of it come between: any
// other run asking to hold it meanwhile is refused with a lock violation,
// and so is this run while another holds it.
enum class FileSharing : uint8_t { Compatible = 0x00, DenyAll = 0x10 };
// Origins of DOS seek (function 42h, AL).
enum class SeekOrigin : uint8_t { Start = 0, End = 2 };

// DOS and BIOS error and status values that callers compare against.
namespace dos {
inline constexpr uint16_t FileNotFound = 2;
inline constexpr uint16_t PathNotFound = 3;
inline constexpr uint16_t TooManyOpenFiles = 4;
inline constexpr uint16_t AccessDenied = 5;
inline constexpr uint16_t InvalidHandle = 6;
inline constexpr uint16_t NoMoreFiles = 18;
// The file is in use in a way that forbids the request: a file about to be
// created anew that has other names, or that is a drive's diskette image.
inline constexpr uint16_t SharingViolation = 32;
// The file is held by another run (an open with FileSharing::DenyAll).
inline constexpr uint16_t LockViolation = 33;
inline constexpr uint16_t ReadPastEnd = 100;
inline constexpr uint16_t WriteFailed = 101;
inline constexpr uint16_t CriticalBase = 150;  // plus the critical-error code
inline constexpr uint16_t DriveNotReady = CriticalBase + 2;
// Critical error 15: the diskette was changed while it was in use.
inline constexpr uint16_t InvalidDiskChange = CriticalBase + 15;

// Absolute disk errors: BIOS status in the high byte, DOS critical code low.
// No such drive: bad command (BIOS 01h), unknown unit (critical 01h).
inline constexpr uint16_t DiskUnknownUnit = 0x0101;
inline constexpr uint16_t DiskBadSectors = 0x020C;
inline constexpr uint16_t DiskWriteProtected = 0x0300;
inline constexpr uint16_t DiskSectorNotFound = 0x0408;
inline constexpr uint16_t DiskCrcError = 0x1004;
inline constexpr uint16_t DiskNotReady = 0x8002;

// Directory search attribute masks.
inline constexpr uint8_t AnyFileNoLabel = 55;
inline constexpr uint8_t AnyEntry = 63;
}  // namespace dos

// Gang drives: the target drives written together, after A: and B:. They
// are numbered on from B:, 3 = C: for the DOS functions (2 for the absolute
// services), in the order the user named them.
inline constexpr uint8_t GangFirstDrive = 3;
inline constexpr uint8_t MaxGangDrives = 8;

// Which part of the screen a display of fewer rows than the screen shows:
// its first rows, or its last ones down to the bottom row.
enum class ViewAnchor : uint8_t { Top, Bottom };

class Platform {
 public:
  virtual ~Platform() = default;

  // --- Disks: drives are 0 = A, 1 = B for the absolute services and
  // 1 = A, 2 = B for the DOS functions, as DOS has them.
  // INT 25h: reads count sectors from first into buffer (count x 512 bytes);
  // 0 on success, else BIOS status << 8 | DOS critical-error code.
  virtual uint16_t AbsoluteDiskRead(uint8_t drive, uint16_t count, uint16_t first,
                                    uint8_t* buffer) = 0;
  // INT 26h: the same, buffer as source.
  virtual uint16_t AbsoluteDiskWrite(uint8_t drive, uint16_t count, uint16_t first,
                                     const uint8_t* buffer) = 0;
  // Disk reset (DOS 0Dh, INT 13h function 00h), at the end of a pass over a
  // diskette: what was written to the drive (0 = A) reaches the medium, and
  // the drive lets go of the diskette. 0, or an error as the absolute disk
  // write gives it when the flush failed.
  virtual uint16_t DiskReset(uint8_t drive) = 0;
  // DOS 36h: total bytes of the data area, -1 when invalid or not ready.
  virtual int32_t DiskSize(uint8_t drive) = 0;
  // DOS 32h: 0 when the drive answers; anything else is not ready.
  virtual uint8_t DriveParameterBlock(uint8_t drive) = 0;
  // The user has just confirmed that a new diskette is in the drive (1 = A):
  // a drive fed from a list of images takes the next one, a real drive
  // forgets what it has cached.
  virtual void NewDisketteConfirmed(uint8_t drive) = 0;
  // What the drive (1 = A) holds now; it does not open or read the diskette.
  virtual MediumIdentity IdentifyMedium(uint8_t drive) = 0;
  // What the drive (1 = A) holds now, by the name the user knows it by (an
  // image file or a device); empty when it is known to hold nothing.
  virtual std::string DriveMediumName(uint8_t drive) = 0;
  // Why the drive (1 = A) holds nothing that can be read, after a read of it
  // failed; None when something is in it. It does not read the diskette.
  virtual EmptyDrive WhyDriveEmpty(uint8_t drive) = 0;
  // The system's reason for the failure of the last drive or file operation
  // (absolute read or write, disk reset, disk size, drive parameter block,
  // file create, open, seek, block read or write, close); code 0 when that
  // operation went well or failed without a reason from the system. Each of
  // these operations forgets the reason of the one before.
  virtual SystemError LastSystemError() = 0;
  // How many gang drives there are; 0 when none were named.
  virtual uint8_t GangDriveCount() = 0;
  // The absolute read, write and reset and IdentifyMedium of one gang drive
  // may run in a thread of their own, one thread for each drive, while no
  // other thread uses that drive or opens, closes or creates files. Each
  // gang drive keeps the system's reason for its own last failed operation
  // (LastSystemError is not theirs): code 0 when it went well.
  virtual SystemError GangDriveError(uint8_t drive) = 0;

  // --- Directory search and files, in the current directory.
  virtual FindResult FindFirst(std::string_view pattern, uint8_t attributes) = 0;
  // Create (emptying an existing file) or open, with a record size for the
  // block transfers. 0 when it failed; the I/O result tells why. A create
  // never follows a symbolic link (a link of that name is replaced by a new
  // file) and never empties a file that has other names or is a drive's
  // diskette image: that is a sharing violation. An open follows links.
  // With FileSharing::DenyAll the file is held before anything is done to
  // it: a file another run holds is neither emptied nor opened (a lock
  // violation); when the name is a link to a file another run holds, the
  // create leaves the link alone too.
  virtual FileHandle FileCreate(std::string_view name, uint16_t recordSize,
                                FileSharing sharing = FileSharing::Compatible) = 0;
  virtual FileHandle FileOpen(std::string_view name, uint16_t recordSize, FileAccess access,
                              FileSharing sharing = FileSharing::Compatible) = 0;
  // DOS 42h: moves the file's position to the record with this number,
  // counted from 0 at the start of the file or from its end.
  virtual void FileSeek(FileHandle file, uint32_t record, SeekOrigin origin) = 0;
  // DOS 60h: the full path of a name in the current directory.
  virtual std::string TrueName(std::string_view name) = 0;
  // Block transfers of whole records. With `moved` the count of records
  // actually moved is stored there and a short transfer is no error; without
  // it a short read leaves I/O result 100 and a short write 101.
  virtual void BlockRead(FileHandle file, uint8_t* buffer, uint16_t records,
                         uint16_t* moved) = 0;
  virtual void BlockWrite(FileHandle file, const uint8_t* buffer, uint16_t records,
                          uint16_t* moved) = 0;
  virtual void FileClose(FileHandle file) = 0;
  // The I/O result of the last file operation; taking it clears it.
  virtual uint16_t TakeIoResult() = 0;

  // --- Records appended to a file, apart from the open files above.
  // Appends the record at the end of the file at `path` (made when missing)
  // whole or not at all: a record that does not fit leaves the file as it
  // was, so that a file of lines never holds a line cut short. 0 when the
  // whole record went in, else the DOS error of the open or of the write
  // (WriteFailed for a record that did not fit).
  virtual uint16_t AppendRecord(std::string_view path, std::string_view record) = 0;

  // --- Heap figures: the largest free block and the total free memory.
  virtual int32_t MaxAvail() = 0;
  virtual int32_t MemAvail() = 0;

  // --- Clock (DOS 2Ch and 2Ah), and how far the local time is ahead of
  // UTC now, in minutes (negative west of Greenwich).
  virtual DosTime GetTime() = 0;
  virtual DosDate GetDate() = 0;
  virtual int16_t UtcOffsetMinutes() = 0;

  // --- The environment: the value of a variable, empty when it is not set.
  virtual std::string EnvironmentVariable(std::string_view name) = 0;

  // --- Machine.
  virtual uint16_t EquipmentList() = 0;                   // INT 11h
  virtual uint8_t SingleFloppyDrive() = 0;                // byte at 0:504h
  virtual void SetSingleFloppyDrive(uint8_t drive) = 0;   // 0 = A, 1 = B
  virtual uint8_t RomModelByte() = 0;                     // F000:FFFE
  virtual std::array<uint8_t, 8> RomBiosDate() = 0;       // F000:FFF5

  // --- Video BIOS (INT 10h) and text memory.
  virtual void SetCursorPosition(uint8_t page, uint8_t row, uint8_t column) = 0;  // 02h, 0-based
  virtual BiosCursor ReadCursor(uint8_t page) = 0;                                // 03h
  // 01h with CH = start and CL = end; CH = CL = 20h turns the cursor off.
  virtual void SetCursorShape(uint8_t start, uint8_t end) = 0;
  virtual VideoState ReadVideoState() = 0;                  // 0Fh
  virtual DisplayCombination ReadDisplayCombination() = 0;  // 1Ah
  virtual uint16_t EgaInformation(uint16_t bx) = 0;         // 12h: BX in, BX out
  virtual uint16_t CharacterHeight() = 0;                   // 11h/30h: CX
  virtual void SelectBlink(bool blink) = 0;                 // 10h/03h: BL = 1 blink
  // Text rows of the screen at start-up (25 unless the display has another count).
  virtual uint8_t TextRows() = 0;
  // The text video memory: 80 x TextRows cells of character and attribute.
  virtual uint8_t* VideoMemory() = 0;
  // An off-screen buffer of 80 x 25 cells for composing the screen.
  virtual uint8_t* WorkBuffer() = 0;
  // Waits for vertical retrace (the CGA status port).
  virtual void WaitRetrace() = 0;
  // A display that has fewer rows than the screen (a terminal one row
  // short) shows the part of the screen the anchor names; a display of the
  // screen's size shows it whole whatever the anchor. The screen module
  // decides, since only the library knows what is open where.
  virtual void SetViewAnchor(ViewAnchor anchor) = 0;

  // --- Keyboard (INT 16h, the BIOS data area, DOS 0Ch).
  // Reads one keystroke, waiting for it; function 10h when enhanced, else 00h.
  virtual Keystroke ReadKeystroke(bool enhanced) = 0;
  virtual bool KeystrokeWaiting() = 0;  // head and tail of the type-ahead buffer differ
  virtual void FlushTypeAhead() = 0;
  // The shift-state word at 40:17h: bit 0 right Shift, 1 left Shift, 2 Ctrl,
  // 3 Alt, 5 Num Lock.
  virtual uint16_t ShiftFlags() = 0;
  virtual void SetShiftFlags(uint16_t flags) = 0;
  // INT 16h function 12h: AL, the low byte of the extended shift state.
  virtual uint8_t ExtendedShiftState() = 0;
  virtual uint32_t TickCount() = 0;  // 18.2 Hz since midnight
  // One pass of a wait for input: returns once input may have arrived or the
  // milliseconds have passed, so that waits do not keep the processor busy.
  virtual void WaitForInput(uint16_t milliseconds) = 0;

  // --- Mouse driver (INT 33h).
  // The interrupt vector points at a driver (not null, not at an IRET).
  virtual bool MouseDriverInstalled() = 0;
  virtual MouseResetResult MouseReset() = 0;                        // 0
  virtual void MouseShowPointer() = 0;                              // 1
  virtual void MouseHidePointer() = 0;                              // 2
  virtual MouseState MouseReadState() = 0;                          // 3
  virtual void MouseSetPosition(uint16_t x, uint16_t y) = 0;        // 4
  virtual MouseButtonData MousePressData(uint16_t button) = 0;      // 5
  virtual MouseButtonData MouseReleaseData(uint16_t button) = 0;    // 6
  virtual void MouseSetHorizontalLimits(uint16_t min, uint16_t max) = 0;  // 7
  virtual void MouseSetVerticalLimits(uint16_t min, uint16_t max) = 0;    // 8

  // --- Speaker and timing.
  virtual void SpeakerOn(uint16_t hertz) = 0;
  virtual void SpeakerOff() = 0;
  virtual void Delay(uint16_t milliseconds) = 0;

  // --- Text for standard output, held and written when the program ends,
  // after the screen has been given back.
  virtual void WriteStandardOutput(std::string_view text) = 0;
  // --- Ends the program with the exit code.
  [[noreturn]] virtual void Exit(int code) = 0;
  // Registers the program's way out for a request to end from outside. The
  // platform calls it at its next poll for input (key waiting, wait for
  // input, keystroke read); without one such a request ends with Exit(0).
  // The platform may end such a run with a status of its own that tells of
  // the request (on Linux 128 + the signal's number), whatever code the way
  // out passes to Exit.
  virtual void SetTerminationHandler(TerminationHandler handler) = 0;
};

// The platform in use. Set once before the modules start.
Platform& Sys();
void SetPlatform(Platform* platform);

}  // namespace tamsel
