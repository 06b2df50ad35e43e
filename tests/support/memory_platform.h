// An in-memory platform for the tests: video memory a test reads back, a
// script of keystrokes and mouse events, a virtual clock that advances while
// the program waits, drives holding in-memory images with faults (a failed
// read still delivers every readable sector) and a searchable root
// directory, files and folders held in memory and answered through the
// DOS rules that the real platform uses too, a settable free-memory figure
// and an exit that hands the code back to the test.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "system/bios_platform.h"
#include "system/dos_files.h"
#include "system/platform.h"

namespace tamsel {

// Thrown by Exit: ends the program run and carries the exit code to RunProgram.
struct ProgramExit {
  int code;
};

// Thrown when the program waits for input with nothing scripted and no
// callback (or a callback that scripted nothing): the test fails at once.
class ScriptExhausted : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A driver call as the mouse services made it.
struct MouseCall {
  int function;
  uint16_t a = 0;
  uint16_t b = 0;
  bool operator==(const MouseCall&) const = default;
};

struct Tone {
  uint16_t hertz;
  uint32_t milliseconds;
  bool operator==(const Tone&) const = default;
};

class MemoryPlatform : public BiosPlatform {
 public:
  explicit MemoryPlatform(DisplaySetup display = DisplaySetup::VgaColour());
  ~MemoryPlatform() override;

  // ---------------- Test controls ----------------

  // Runs the program part and returns its exit code, or -1 when it returned
  // without exiting.
  int RunProgram(const std::function<void()>& program);
  bool Exited() const { return exitCode_.has_value(); }

  // Screen, read back. Columns and rows are 1-based.
  std::string RowText(int row) const;                        // the whole row as UTF-8
  std::string TextAt(int column, int row, int length) const;  // UTF-8
  uint8_t CharAt(int column, int row) const;
  uint8_t AttrAt(int column, int row) const;
  // Every cell of the screen, character and attribute, row after row.
  const std::vector<uint8_t>& VideoCells() const { return Bios().Cells(); }
  // Puts a character and attribute into a cell, as something drawn earlier.
  void PokeCell(int column, int row, uint8_t character, uint8_t attr);
  // Covers the whole screen with one character in one attribute.
  void FillScreen(uint8_t character, uint8_t attr);
  int CursorColumn() const { return Bios().ReadCursor(0).column + 1; }  // 1-based
  int CursorRow() const { return Bios().ReadCursor(0).row + 1; }
  uint8_t CursorStart() const { return Bios().ReadCursor(0).startLine; }
  uint8_t CursorEnd() const { return Bios().ReadCursor(0).endLine; }
  bool CursorHidden() const { return CursorStart() == 0x20 && CursorEnd() == 0x20; }
  bool Blinking() const { return Bios().Blinking(); }
  int RetraceWaits() const { return retraceWaits_; }
  DisplaySetup& Display() { return Bios().Display(); }

  // Input script, consumed in order. A keystroke joins the type-ahead buffer
  // once every earlier event is done; a mouse event changes the mouse state
  // when the program next waits (WaitForInput), one change per wait, so that
  // the pass after the wait sees each press. Shift flags go with each event.
  void Key(uint8_t character, uint8_t scanCode, uint16_t flags = 0);
  void ExtendedKey(uint8_t scanCode, uint16_t flags = 0) { Key(0, scanCode, flags); }
  void Type(std::string_view text);  // ordinary keys, scan code 0
  void MouseMoveTo(int column, int row, uint16_t flags = 0);
  void MousePress(uint16_t buttons, int column, int row, uint16_t flags = 0);
  void MouseRelease(int column, int row, uint16_t flags = 0);  // every button up
  // Nothing happens for this long; later events wait for it.
  void Pause(uint32_t milliseconds);
  bool ScriptDone() const { return script_.empty(); }
  // A signal from outside: at the next poll for input the program's way
  // out runs, and the run ends with 128 + the signal's number, as on Linux.
  void RaiseSignal(int signal) { pendingSignal_ = signal; }
  size_t TypeAheadCount() const { return Bios().TypeAheadCount(); }
  // Called when the program waits with nothing left in the script.
  void OnWait(std::function<void()> callback) { onWait_ = std::move(callback); }

  // Mouse driver: none, a vector that points at an IRET, or a driver.
  void InstallMouse(uint16_t buttons);
  void RemoveMouse(bool iretVector = false);
  const std::vector<MouseCall>& MouseCalls() const { return mouseCalls_; }
  void ClearMouseCalls() { mouseCalls_.clear(); }
  bool PointerShown() const { return Bios().PointerShown(); }
  // Puts the pointer at a virtual pixel position directly.
  void SetMousePixel(uint16_t x, uint16_t y) { Bios().PlaceMouse(x, y); }
  void SetMouseButtons(uint16_t buttons) { Bios().SetMouseButtons(buttons); }

  // Keyboard hardware.
  void SetEnhancedKeyboard(bool enhanced) { Bios().SetEnhancedKeyboard(enhanced); }
  int Flushes() const { return flushes_; }

  // Virtual clock: time of day in milliseconds since midnight.
  void SetTime(int hours, int minutes, int seconds, int hundredths = 0);
  void SetDate(uint16_t year, uint8_t month, uint8_t day) { date_ = {year, month, day}; }
  // How far the local time is ahead of UTC, in minutes; 0 at the start.
  void SetUtcOffset(int16_t minutes) { utcOffsetMinutes_ = minutes; }
  // The program's environment.
  void SetEnvironment(const std::string& name, const std::string& value) {
    environment_[name] = value;
  }
  // What the program wrote for standard output.
  const std::string& StandardOutput() const { return standardOutput_; }
  uint64_t Milliseconds() const { return clockMs_; }
  void Advance(uint32_t milliseconds);

  // Gang drives 3 = C: on, this many of them; none at the start.
  void SetGangDrives(uint8_t count) { gangCount_ = count; }
  // Drives 1 = A, 2 = B, and the gang's from 3 on. A diskette goes in with the name of the image it
  // stands for; without one it is named after its drive ("A.img").
  void InsertDisk(uint8_t drive, std::vector<uint8_t> image, std::string name = {});
  void EjectDisk(uint8_t drive);
  void SetWriteProtected(uint8_t drive, bool on);
  // Reading (or writing) the sector fails with the code.
  void SetBadSector(uint8_t drive, uint16_t sector, bool onWrite,
                    uint16_t code = dos::DiskCrcError);
  // The next NewDisketteConfirmed for the drive puts this image in. With a
  // serial, the diskette is the one that carried that serial before (as the
  // same image file named again): what it held then is put back in.
  void QueueDisk(uint8_t drive, std::vector<uint8_t> image, std::string name = {});
  void QueueSameDisk(uint8_t drive, uint64_t serial);
  const std::vector<uint8_t>& DiskImage(uint8_t drive) const;
  // Every diskette put into a drive has a serial of its own, its identity;
  // 0 when the drive is empty. A diskette taken out stays on the shelf.
  uint64_t DiskSerial(uint8_t drive) const;
  const std::vector<uint8_t>& DiskBySerial(uint64_t serial) const;
  // Called before every drive or file operation with its name ("read",
  // "write", "reset", "create", "open", "seek", "blockread", "blockwrite",
  // "close"); a code other than 0 makes the operation fail with it (the
  // drive's error, or the file's I/O result) without doing anything.
  void OnOperation(std::function<uint16_t(std::string_view)> hook) {
    if (!hook) {
      onOperation_ = nullptr;
      return;
    }
    onOperation_ = [hook = std::move(hook)](std::string_view operation, uint8_t) {
      return hook(operation);
    };
  }
  // The same with the drive (1 = A:, 3 = C: ...) the operation goes to, 0
  // for a file operation. Gang drives call it from their own threads, one
  // at a time: the hook may change the drives, and raise a signal, but not
  // script input.
  void OnDriveOperation(std::function<uint16_t(std::string_view, uint8_t)> hook) {
    onOperation_ = std::move(hook);
  }
  // Called before each read, write or reset of a drive (1 = A:, 3 = C: ...)
  // outside the platform's lock, from the thread that makes it: a hook that
  // waits makes that drive slow without holding up the others, as a slow
  // drive of a gang does. Set while no drive is in use.
  void PaceDrives(std::function<void(std::string_view, uint8_t)> hook) { pace_ = std::move(hook); }
  // Why the drive is empty, as the system would tell; None at the start. A
  // drive with a diskette in it is never empty.
  void SetEmptyReason(uint8_t drive, EmptyDrive why);
  // The system's reason noted with every failure the operation hook asks
  // for, until set again; none at the start.
  void ExplainInjectedFailures(SystemError why) { injectedReason_ = std::move(why); }
  bool HasDisk(uint8_t drive) const;
  int Confirmations(uint8_t drive) const;

  // Files and folders of the current directory, held in memory. Names are
  // as the program gives them ("\\" or "/" between a folder and a name);
  // a name in a folder needs the folder made first. A file written here
  // takes the place of the bytes of one of the same name, which stays
  // read-only if it was.
  void WriteHostFile(const std::string& name, const std::vector<uint8_t>& bytes);
  // The bytes of the file, empty when there is none.
  std::vector<uint8_t> ReadHostFile(const std::string& name) const;
  bool HasHostFile(const std::string& name) const;
  void MakeDirectory(const std::string& name);
  // A read-only file can be opened for reading only, and not created anew.
  void SetReadOnly(const std::string& name, bool on = true);
  // Another process holds the file (or lets it go): the program's creates
  // and opens of it with FileSharing::DenyAll fail with a lock violation,
  // and the file keeps its bytes.
  void SetHeldElsewhere(const std::string& name, bool on = true);
  // The full path that TrueName gives for names of the current directory.
  static constexpr const char* CurrentDirectory = "/memory";
  // The file system of the files has room for this many more bytes of
  // appended records; a record that does not fit is not appended. No limit
  // at the start.
  void SetAppendRoom(size_t bytes) { appendRoom_ = bytes; }

  // Machine.
  void SetFreeMemory(int32_t maxAvail, std::optional<int32_t> memAvail = {});
  void SetEquipment(uint16_t word) { Display().equipment = word; }
  void SetRom(uint8_t model, std::string date);
  std::vector<Tone> Tones() const { return tones_; }
  bool SpeakerSounding() const { return speakerHz_ != 0; }

  // ---------------- Platform ----------------
  uint16_t AbsoluteDiskRead(uint8_t drive, uint16_t count, uint16_t first,
                            uint8_t* buffer) override;
  uint16_t AbsoluteDiskWrite(uint8_t drive, uint16_t count, uint16_t first,
                             const uint8_t* buffer) override;
  // Counts the resets; the drives hold nothing to flush.
  uint16_t DiskReset(uint8_t drive) override;
  int Resets(uint8_t drive) const { return resets_.at(drive); }
  int32_t DiskSize(uint8_t drive) override;
  uint8_t DriveParameterBlock(uint8_t drive) override;
  void NewDisketteConfirmed(uint8_t drive) override;
  MediumIdentity IdentifyMedium(uint8_t drive) override;
  std::string DriveMediumName(uint8_t drive) override;
  EmptyDrive WhyDriveEmpty(uint8_t drive) override;
  SystemError LastSystemError() override { return lastError_; }
  uint8_t GangDriveCount() override { return gangCount_; }
  SystemError GangDriveError(uint8_t drive) override;

  FindResult FindFirst(std::string_view pattern, uint8_t attributes) override;
  FileHandle FileCreate(std::string_view name, uint16_t recordSize,
                        FileSharing sharing = FileSharing::Compatible) override;
  FileHandle FileOpen(std::string_view name, uint16_t recordSize, FileAccess access,
                      FileSharing sharing = FileSharing::Compatible) override;
  void FileSeek(FileHandle file, uint32_t record, SeekOrigin origin) override;
  std::string TrueName(std::string_view name) override;
  void BlockRead(FileHandle file, uint8_t* buffer, uint16_t records, uint16_t* moved) override;
  void BlockWrite(FileHandle file, const uint8_t* buffer, uint16_t records,
                  uint16_t* moved) override;
  void FileClose(FileHandle file) override;
  uint16_t TakeIoResult() override;
  uint16_t AppendRecord(std::string_view path, std::string_view record) override;

  int32_t MaxAvail() override { return maxAvail_; }
  int32_t MemAvail() override { return memAvail_; }
  DosTime GetTime() override;
  DosDate GetDate() override { return date_; }
  int16_t UtcOffsetMinutes() override { return utcOffsetMinutes_; }
  std::string EnvironmentVariable(std::string_view name) override;

  uint8_t SingleFloppyDrive() override { return singleFloppy_; }
  void SetSingleFloppyDrive(uint8_t drive) override { singleFloppy_ = drive; }
  uint8_t RomModelByte() override { return romModel_; }
  std::array<uint8_t, 8> RomBiosDate() override { return romDate_; }

  void WaitRetrace() override { ++retraceWaits_; }

  Keystroke ReadKeystroke(bool enhanced) override;
  bool KeystrokeWaiting() override;
  void FlushTypeAhead() override;
  uint32_t TickCount() override;
  void WaitForInput(uint16_t milliseconds) override;

  MouseResetResult MouseReset() override;
  void MouseShowPointer() override;
  void MouseHidePointer() override;
  MouseState MouseReadState() override;
  void MouseSetPosition(uint16_t x, uint16_t y) override;
  MouseButtonData MousePressData(uint16_t button) override;
  MouseButtonData MouseReleaseData(uint16_t button) override;
  void MouseSetHorizontalLimits(uint16_t min, uint16_t max) override;
  void MouseSetVerticalLimits(uint16_t min, uint16_t max) override;

  void SpeakerOn(uint16_t hertz) override;
  void SpeakerOff() override;
  void Delay(uint16_t milliseconds) override;

  void WriteStandardOutput(std::string_view text) override { standardOutput_ += text; }
  [[noreturn]] void Exit(int code) override;

 private:
  // A scripted piece of input, or a pause before the next one.
  struct Event {
    InputEvent input;
    std::optional<uint32_t> pause;
  };
  struct Drive {
    bool present = false;
    std::vector<uint8_t> image;
    std::string name;
    bool writeProtected = false;
    std::map<uint16_t, uint16_t> badReads;
    std::map<uint16_t, uint16_t> badWrites;
    struct Queued {
      std::vector<uint8_t> image;
      std::string name;
      uint64_t serial = 0;  // 0: a new diskette
    };
    std::deque<Queued> queued;
    int confirmations = 0;
    uint64_t serial = 0;
    EmptyDrive emptyReason;
    SystemError lastError;  // a gang drive's own reason for its last failure
  };
  // A failure the operation hook asks for, 0 for none; the operation's
  // system reason is forgotten first, and the injected one noted with it.
  uint16_t Injected(std::string_view operation, Drive* drive = nullptr);
  // The gang's transfers come from threads of their own: the drives, the
  // operation hook and the reasons are used by one thread at a time.
  std::recursive_mutex disks_;
  std::function<void(std::string_view, uint8_t)> pace_;
  void Pace(std::string_view operation, uint8_t unit) {
    if (pace_) pace_(operation, static_cast<uint8_t>(unit + 1));
  }
  SystemError injectedReason_;
  SystemError lastError_;
  void Shelve(Drive& d);
  std::function<uint16_t(std::string_view, uint8_t)> onOperation_;
  uint64_t lastSerial_ = 0;
  std::map<uint64_t, std::vector<uint8_t>> shelf_;

  // Hands the due events of the script to the BIOS model, one at a time
  // as the model takes them, and lets it pump them as `reports` says.
  void Pump(MouseReports reports = MouseReports::Hold);
  void CloseTone();
  size_t CellOffset(int column, int row) const;
  Drive* DriveAt(uint8_t drive);
  const Drive* DriveAt(uint8_t drive) const;

  int retraceWaits_ = 0;

  std::deque<Event> script_;
  uint64_t pauseUntil_ = 0;
  bool pausing_ = false;
  int idleWaits_ = 0;  // waits in a row with nothing scripted
  std::function<void()> onWait_;
  int flushes_ = 0;
  std::vector<MouseCall> mouseCalls_;

  uint64_t clockMs_ = 12ull * 3600 * 1000;  // noon
  std::vector<Tone> tones_;
  uint16_t speakerHz_ = 0;
  uint64_t speakerSince_ = 0;

  std::array<Drive, 2 + MaxGangDrives> drives_;
  uint8_t gangCount_ = 0;
  uint8_t singleFloppy_ = 0;
  uint8_t romModel_ = 0xFC;
  std::array<uint8_t, 8> romDate_{'0', '1', '/', '1', '0', '/', '9', '2'};
  int32_t maxAvail_ = 400000;
  int32_t memAvail_ = 450000;

  // A file or folder of the current directory.
  struct MemoryFile {
    bool directory = false;
    bool readOnly = false;
    std::vector<uint8_t> bytes;
    bool heldElsewhere = false;
  };
  struct OpenMemoryFile {
    std::shared_ptr<MemoryFile> file;
    uint16_t recordSize;
    bool writable;
    size_t position = 0;
  };
  // The entry a name stands for, letters in either case; null when none.
  std::shared_ptr<MemoryFile> Entry(std::string_view name) const;
  // Whether the name's folder exists (the current directory always does).
  bool FolderExists(std::string_view hostName) const;
  // The I/O result of a name that a create or open cannot use: 0 when it
  // can, else the DOS error.
  uint16_t Refusal(std::string_view name, bool create, bool forWriting,
                   FileSharing sharing) const;

  std::map<std::string, std::shared_ptr<MemoryFile>> files_;  // by host name as first made
  FileTable<OpenMemoryFile> open_;
  uint16_t ioResult_ = 0;
  std::optional<size_t> appendRoom_;
  DosDate date_{2026, 12, 12};
  int16_t utcOffsetMinutes_ = 0;
  std::map<std::string, std::string> environment_;
  std::string standardOutput_;
  std::array<int, 2 + MaxGangDrives> resets_{};

  std::optional<int> exitCode_;
  // Runs the way out for a signal raised, if one is pending.
  void TakeSignal();
  // Raised from any thread (a gang drive's operation hook), taken by the
  // program's own.
  std::atomic<int> pendingSignal_ = 0;
  int endingSignal_ = 0;
};

}  // namespace tamsel
