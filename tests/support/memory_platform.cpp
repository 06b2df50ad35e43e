/*
 * Implements the test platform as a BiosPlatform whose screen, keyboard, mouse, clock, speaker,
 * diskette drives and files all live in memory, where tests can script and inspect them. Input is
 * a queue of scripted events that Pump hands to the BIOS model one at a time, and pauses hold
 * later events until the simulated clock has passed them. Waiting for input when nothing more can
 * come throws ScriptExhausted, and Exit throws ProgramExit, which RunProgram catches to return the
 * code. Drive and file operations first ask the operation callback, so a test can fail any one of
 * them, and file calls leave their outcome in an IO result that TakeIoResult reads and clears.
 * Each mouse driver call is logged by number before it is passed on.
 */
#include "support/memory_platform.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "system/boot_sector.h"
#include "system/cp437.h"
#include "system/platform.h"

namespace tamsel {

namespace {
// Waits in a row with nothing scripted and nothing consumed before the
// platform gives up on a program that would wait forever.
constexpr int IdleWaitLimit = 10000;

// The folder part of a host name, empty for a name in the current directory,
// and the name within its folder.
std::string_view FolderOf(std::string_view hostName) {
  size_t slash = hostName.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : hostName.substr(0, slash);
}

// For "data/log.txt" the folder is "data" and the leaf "log.txt"; a name without a slash is its
// own leaf.
std::string_view LeafOf(std::string_view hostName) {
  size_t slash = hostName.rfind('/');
  return slash == std::string_view::npos ? hostName : hostName.substr(slash + 1);
}
}  // namespace

MemoryPlatform::MemoryPlatform(DisplaySetup display)
    : BiosPlatform(display) {}

MemoryPlatform::~MemoryPlatform() = default;

// Returns the code of the ProgramExit that ends the program, or -1 if the program returns without
// exiting; other exceptions pass through.
int MemoryPlatform::RunProgram(const std::function<void()>& program) {
  // Cleared so that a code from an earlier run cannot remain.
  exitCode_.reset();
  try {
    program();
  } catch (const ProgramExit& exit) {
    exitCode_ = exit.code;
    return exit.code;
  }
  return -1;
}

// ---------------- Screen read-back ----------------

size_t MemoryPlatform::CellOffset(int column, int row) const {
  // Rows are bounded by the size of the video buffer, so the check fits any display height. Each
  // cell is two bytes, character then attribute: column 3 of row 2 is byte (TextColumns + 2) * 2.
  if (column < 1 || column > TextColumns || row < 1 ||
      size_t(row) * TextColumns * 2 > VideoCells().size()) {
    throw std::out_of_range("cell outside the screen");
  }
  return (size_t(row - 1) * TextColumns + size_t(column - 1)) * 2;
}

std::string MemoryPlatform::RowText(int row) const { return TextAt(1, row, TextColumns); }

std::string MemoryPlatform::TextAt(int column, int row, int length) const {
  std::string bytes;
  for (int i = 0; i < length; ++i) bytes += static_cast<char>(CharAt(column + i, row));
  // The cells hold code page 437 bytes, which are converted to UTF-8 so tests can compare them
  // with ordinary strings.
  return Cp437ToUtf8(bytes);
}

uint8_t MemoryPlatform::CharAt(int column, int row) const {
  return VideoCells()[CellOffset(column, row)];
}

uint8_t MemoryPlatform::AttrAt(int column, int row) const {
  return VideoCells()[CellOffset(column, row) + 1];
}

void MemoryPlatform::PokeCell(int column, int row, uint8_t character, uint8_t attr) {
  // Writes straight into video memory without going through the library.
  uint8_t* cells = VideoMemory();
  const size_t at = CellOffset(column, row);
  cells[at] = character;
  cells[at + 1] = attr;
}

void MemoryPlatform::FillScreen(uint8_t character, uint8_t attr) {
  uint8_t* cells = VideoMemory();
  for (size_t i = 0; i < VideoCells().size(); i += 2) {
    cells[i] = character;
    cells[i + 1] = attr;
  }
}

// ---------------- Input script ----------------

void MemoryPlatform::Key(uint8_t character, uint8_t scanCode, uint16_t flags) {
  // Every script entry pairs an input with an optional pause; a key entry has no pause.
  script_.push_back({{.key = {character, scanCode}, .flags = flags}, std::nullopt});
}

void MemoryPlatform::Type(std::string_view text) {
  // Each byte becomes a key with scan code 0.
  for (char c : text) Key(static_cast<uint8_t>(c), 0);
}

void MemoryPlatform::MouseMoveTo(int column, int row, uint16_t flags) {
  // A move keeps whatever buttons the script holds at that point.
  uint16_t buttons = Bios().ButtonsAfterReceived();
  for (auto it = script_.rbegin(); it != script_.rend(); ++it) {
    if (!it->pause && it->input.kind == InputEvent::Kind::Mouse) {
      buttons = it->input.buttons;
      break;
    }
  }
  MousePress(buttons, column, row, flags);
}

void MemoryPlatform::MousePress(uint16_t buttons, int column, int row, uint16_t flags) {
  const InputEvent report{.kind = InputEvent::Kind::Mouse,
                          .key = {},
                          .flags = flags,
                          .buttons = buttons,
                          .column = column,
                          .row = row};
  script_.push_back({report, std::nullopt});
}

void MemoryPlatform::MouseRelease(int column, int row, uint16_t flags) {
  // A release is a report with no buttons held.
  MousePress(0, column, row, flags);
}

// A pause entry carries a default input and its length in milliseconds.
void MemoryPlatform::Pause(uint32_t milliseconds) { script_.push_back({{}, milliseconds}); }

// A pause starts once every event before it has been taken, and holds the
// events after it until the clock has passed it.
void MemoryPlatform::Pump(MouseReports reports) {
  // Stops as soon as the BIOS model holds an unconsumed input or the script is empty, so at most
  // one scripted input waits in the model at a time.
  for (;;) {
    Bios().Pump(reports);
    if (Bios().InputReceived() || script_.empty()) return;
    Event& e = script_.front();
    if (e.pause) {
      // The pause's clock starts at the first Pump that reaches it: with the clock at 1000 and a
      // 500 ms pause, events stay held until the clock reaches 1500.
      if (!pausing_) {
        pausing_ = true;
        pauseUntil_ = clockMs_ + *e.pause;
      }
      // Returns with the pause still at the front, so the next Pump checks it again.
      if (clockMs_ < pauseUntil_) return;
      pausing_ = false;
    } else {
      Bios().Receive(e.input);
    }
    script_.pop_front();
    // Each event taken counts as progress and restarts the idle count in WaitForInput.
    idleWaits_ = 0;
  }
}

// ---------------- Keyboard ----------------

void MemoryPlatform::TakeSignal() {
  if (pendingSignal_ == 0) return;
  // The termination handler runs first; then Exit throws with 128 plus the signal, so signal 2
  // ends the program with code 130.
  endingSignal_ = pendingSignal_;
  pendingSignal_ = 0;
  if (TerminationHandler handler = Termination()) handler();
  Exit(0);
}

Keystroke MemoryPlatform::ReadKeystroke(bool enhanced) {
  TakeSignal();
  for (;;) {
    // Each pass without a key goes through WaitForInput, which advances the clock 10 ms and throws
    // once no input can come.
    Pump();
    if (const std::optional<Keystroke> key = Bios().NextKeystroke(enhanced)) {
      idleWaits_ = 0;
      // Pumps again after taking the key, so the next scripted event moves into the BIOS model.
      Pump();
      return *key;
    }
    WaitForInput(10);
  }
}

bool MemoryPlatform::KeystrokeWaiting() {
  TakeSignal();
  // Each poll advances the clock 1 ms, so a polling loop can get past scripted pauses.
  Advance(1);
  Pump();
  return Bios().KeystrokeWaiting();
}

void MemoryPlatform::FlushTypeAhead() {
  ++flushes_;
  Pump();
  Bios().FlushTypeAhead();
}

uint32_t MemoryPlatform::TickCount() { return BiosModel::TicksAt(clockMs_); }

void MemoryPlatform::WaitForInput(uint16_t milliseconds) {
  TakeSignal();
  Advance(milliseconds);
  const auto nothingScripted = [this] { return script_.empty() && !Bios().InputReceived(); };
  // With no script, nothing received, no type-ahead and no mouse change pending, the wait callback
  // gets one chance to script more. Without a callback, or if the callback scripts nothing, the
  // wait throws.
  if (nothingScripted() && Bios().TypeAheadCount() == 0 && !Bios().MouseChangePending()) {
    if (!onWait_) {
      throw ScriptExhausted("the program waits for input and nothing is scripted");
    }
    onWait_();
    if (nothingScripted() && Bios().TypeAheadCount() == 0) {
      throw ScriptExhausted("the program waits for input and the wait callback scripted nothing");
    }
  }
  // Counts consecutive waits with nothing scripted; each event Pump takes and each key read resets
  // the count, and the wait that goes past the limit throws.
  if (nothingScripted() && ++idleWaits_ > IdleWaitLimit) {
    throw ScriptExhausted("the program keeps waiting although its input is all there");
  }
  Pump(MouseReports::OnePerWait);
}

// ---------------- Mouse driver ----------------

void MemoryPlatform::InstallMouse(uint16_t buttons) { Bios().InstallMouseDriver(buttons); }

// No vector and a vector that points at an IRET answer alike: no driver.
void MemoryPlatform::RemoveMouse(bool) { Bios().RemoveMouseDriver(); }

MouseResetResult MemoryPlatform::MouseReset() {
  // Mouse calls are logged by number: 0 reset, 1 show, 2 hide, 3 read state, 4 set position, 5
  // press data, 6 release data, 7 horizontal limits, 8 vertical limits.
  mouseCalls_.push_back({0});
  return BiosPlatform::MouseReset();
}

void MemoryPlatform::MouseShowPointer() {
  mouseCalls_.push_back({1});
  BiosPlatform::MouseShowPointer();
}

void MemoryPlatform::MouseHidePointer() {
  mouseCalls_.push_back({2});
  BiosPlatform::MouseHidePointer();
}

MouseState MemoryPlatform::MouseReadState() {
  mouseCalls_.push_back({3});
  // Reading the state advances the clock 1 ms and pumps, so a loop polling the mouse sees scripted
  // moves and pauses.
  Advance(1);
  Pump();
  return BiosPlatform::MouseReadState();
}

void MemoryPlatform::MouseSetPosition(uint16_t x, uint16_t y) {
  mouseCalls_.push_back({4, x, y});
  BiosPlatform::MouseSetPosition(x, y);
}

MouseButtonData MemoryPlatform::MousePressData(uint16_t button) {
  mouseCalls_.push_back({5, button});
  Pump();
  return BiosPlatform::MousePressData(button);
}

MouseButtonData MemoryPlatform::MouseReleaseData(uint16_t button) {
  mouseCalls_.push_back({6, button});
  Pump();
  return BiosPlatform::MouseReleaseData(button);
}

void MemoryPlatform::MouseSetHorizontalLimits(uint16_t min, uint16_t max) {
  mouseCalls_.push_back({7, min, max});
  BiosPlatform::MouseSetHorizontalLimits(min, max);
}

void MemoryPlatform::MouseSetVerticalLimits(uint16_t min, uint16_t max) {
  mouseCalls_.push_back({8, min, max});
  BiosPlatform::MouseSetVerticalLimits(min, max);
}

// ---------------- Clock, speaker, exit ----------------

void MemoryPlatform::SetTime(int hours, int minutes, int seconds, int hundredths) {
  // For 1:02:03.45 this gives ((1 * 60 + 2) * 60 + 3) * 1000 + 45 * 10 = 3723450 ms.
  clockMs_ = ((uint64_t(hours) * 60 + uint64_t(minutes)) * 60 + uint64_t(seconds)) * 1000 +
             uint64_t(hundredths) * 10;
}

void MemoryPlatform::Advance(uint32_t milliseconds) { clockMs_ += milliseconds; }

DosTime MemoryPlatform::GetTime() { return BiosModel::TimeAt(clockMs_); }

void MemoryPlatform::CloseTone() {
  // Records the tone that was sounding with its length; silence is not recorded. A tone switched
  // on at 1000 ms and off at 1250 ms is logged as 250 ms.
  if (speakerHz_ != 0) {
    tones_.push_back({speakerHz_, static_cast<uint32_t>(clockMs_ - speakerSince_)});
  }
}

void MemoryPlatform::SpeakerOn(uint16_t hertz) {
  CloseTone();
  speakerHz_ = hertz;
  speakerSince_ = clockMs_;
}

void MemoryPlatform::SpeakerOff() {
  CloseTone();
  speakerHz_ = 0;
}

// Delay only moves the simulated clock.
void MemoryPlatform::Delay(uint16_t milliseconds) { Advance(milliseconds); }

void MemoryPlatform::Exit(int code) {
  const int signal = endingSignal_;
  // The signal is used once, so a later Exit reports its own code.
  endingSignal_ = 0;
  throw ProgramExit{signal != 0 ? 128 + signal : code};
}

void MemoryPlatform::SetRom(uint8_t model, std::string date) {
  romModel_ = model;
  // The date is padded with spaces or cut to exactly eight characters.
  date.resize(8, ' ');
  std::copy_n(date.begin(), 8, romDate_.begin());
}

void MemoryPlatform::SetFreeMemory(int32_t maxAvail, std::optional<int32_t> memAvail) {
  maxAvail_ = maxAvail;
  // Without a separate figure, memAvail equals maxAvail.
  memAvail_ = memAvail.value_or(maxAvail);
}

// ---------------- Drives ----------------

MemoryPlatform::Drive* MemoryPlatform::DriveAt(uint8_t drive) {
  // Drives are numbered from 1 and drive n is drives_[n - 1]. Numbers from GangFirstDrive +
  // gangCount_ on, and drive 0, give null.
  return drive >= 1 && drive < GangFirstDrive + gangCount_ ? &drives_[drive - 1] : nullptr;
}

const MemoryPlatform::Drive* MemoryPlatform::DriveAt(uint8_t drive) const {
  return drive >= 1 && drive < GangFirstDrive + gangCount_ ? &drives_[drive - 1] : nullptr;
}

SystemError MemoryPlatform::GangDriveError(uint8_t drive) {
  std::lock_guard hold(disks_);
  // Only gang drives keep an error of their own; any lower number gives an empty error.
  const Drive* d = drive >= GangFirstDrive ? DriveAt(drive) : nullptr;
  return d == nullptr ? SystemError{} : d->lastError;
}

void MemoryPlatform::Shelve(Drive& d) {
  // Keeps the image under its serial, so a diskette that comes back holds what it held. Serial 0,
  // an empty drive, is not kept.
  if (d.serial != 0) shelf_[d.serial] = d.image;
}

uint16_t MemoryPlatform::Injected(std::string_view operation, Drive* drive) {
  // A drive at or after the first gang slot of drives_ stores its reason in its own record; any
  // other operation uses lastError_.
  const bool gang = drive != nullptr && drive >= &drives_[GangFirstDrive - 1];
  SystemError& reason = gang ? drive->lastError : lastError_;
  reason = {};
  // The callback gets the 1-based drive number, or 0 for an operation without a drive.
  const auto number = static_cast<uint8_t>(drive == nullptr ? 0 : drive - drives_.data() + 1);
  // A nonzero code from the callback fails the operation, with injectedReason_ as its reason.
  const uint16_t failure = onOperation_ ? onOperation_(operation, number) : 0;
  if (failure != 0) reason = injectedReason_;
  return failure;
}

void MemoryPlatform::SetEmptyReason(uint8_t drive, EmptyDrive why) {
  Drive* d = DriveAt(drive);
  if (d == nullptr) throw std::out_of_range("no such drive");
  d->emptyReason = std::move(why);
}

EmptyDrive MemoryPlatform::WhyDriveEmpty(uint8_t drive) {
  const Drive* d = DriveAt(drive);
  return d == nullptr || d->present ? EmptyDrive{} : d->emptyReason;
}

void MemoryPlatform::InsertDisk(uint8_t drive, std::vector<uint8_t> image, std::string name) {
  Drive* d = DriveAt(drive);
  if (d == nullptr) throw std::out_of_range("no such drive");
  Shelve(*d);
  // Each nonempty image gets the next serial from 1 upwards, while an empty image ejects the
  // diskette with serial 0.
  d->serial = image.empty() ? 0 : ++lastSerial_;
  d->image = std::move(image);
  d->present = !d->image.empty();
  // Without a name, drive 1 is "A.img", drive 2 "B.img", and so on.
  d->name = name.empty() ? std::string(1, static_cast<char>('A' + drive - 1)) + ".img"
                         : std::move(name);
  d->writeProtected = false;
  d->badReads.clear();
  d->badWrites.clear();
}

void MemoryPlatform::EjectDisk(uint8_t drive) { InsertDisk(drive, {}); }

void MemoryPlatform::SetWriteProtected(uint8_t drive, bool on) {
  Drive* d = DriveAt(drive);
  if (d == nullptr) throw std::out_of_range("no such drive");
  d->writeProtected = on;
}

void MemoryPlatform::SetBadSector(uint8_t drive, uint16_t sector, bool onWrite, uint16_t code) {
  Drive* d = DriveAt(drive);
  if (d == nullptr) throw std::out_of_range("no such drive");
  (onWrite ? d->badWrites : d->badReads)[sector] = code;
}

void MemoryPlatform::QueueDisk(uint8_t drive, std::vector<uint8_t> image, std::string name) {
  Drive* d = DriveAt(drive);
  if (d == nullptr) throw std::out_of_range("no such drive");
  // Serial 0 marks a new diskette; QueueSameDisk queues an empty image with a serial instead.
  d->queued.push_back({std::move(image), std::move(name), 0});
}

void MemoryPlatform::QueueSameDisk(uint8_t drive, uint64_t serial) {
  Drive* d = DriveAt(drive);
  if (d == nullptr) throw std::out_of_range("no such drive");
  d->queued.push_back({{}, {}, serial});
}

uint64_t MemoryPlatform::DiskSerial(uint8_t drive) const {
  const Drive* d = DriveAt(drive);
  return d == nullptr || !d->present ? 0 : d->serial;
}

const std::vector<uint8_t>& MemoryPlatform::DiskBySerial(uint64_t serial) const {
  // A diskette still in a drive wins over its shelved copy, since it may have been written since.
  for (const Drive& d : drives_) {
    if (d.serial == serial && d.present) return d.image;
  }
  auto found = shelf_.find(serial);
  if (found == shelf_.end()) throw std::out_of_range("no diskette with that serial");
  return found->second;
}

MediumIdentity MemoryPlatform::IdentifyMedium(uint8_t drive) {
  std::lock_guard hold(disks_);
  const Drive* d = DriveAt(drive);
  if (d == nullptr || !d->present) return {};
  return {true, true, 1, d->serial};
}

const std::vector<uint8_t>& MemoryPlatform::DiskImage(uint8_t drive) const {
  const Drive* d = DriveAt(drive);
  if (d == nullptr) throw std::out_of_range("no such drive");
  return d->image;
}

bool MemoryPlatform::HasDisk(uint8_t drive) const {
  const Drive* d = DriveAt(drive);
  return d != nullptr && d->present;
}

int MemoryPlatform::Confirmations(uint8_t drive) const {
  const Drive* d = DriveAt(drive);
  return d == nullptr ? 0 : d->confirmations;
}

uint16_t MemoryPlatform::AbsoluteDiskRead(uint8_t drive, uint16_t count, uint16_t first,
                                          uint8_t* buffer) {
  // Pacing runs before the lock is taken.
  Pace("read", drive);
  std::lock_guard hold(disks_);
  // Unit numbers here start at 0, so unit 0 is drive 1.
  Drive* d = DriveAt(static_cast<uint8_t>(drive + 1));
  if (d == nullptr) return dos::DiskUnknownUnit;
  if (uint16_t failure = Injected("read", d)) {
    // An injected failure zeroes the whole buffer before returning its code.
    std::memset(buffer, 0, size_t{count} * SectorBytes);
    return failure;
  }
  if (!d->present) return dos::DiskNotReady;
  // As the real drives do: a failed transfer is read again sector by sector,
  // so every readable sector arrives and only the failed ones are zeros.
  uint16_t firstError = 0;
  for (uint32_t s = first; s < uint32_t{first} + count; ++s) {
    uint8_t* target = buffer + size_t(s - first) * SectorBytes;
    uint16_t error = 0;
    // A sector that would end past the image is not found: in a two-sector image, sector 2 fails.
    if ((s + 1) * SectorBytes > d->image.size()) {
      error = dos::DiskSectorNotFound;
    } else if (auto bad = d->badReads.find(static_cast<uint16_t>(s)); bad != d->badReads.end()) {
      error = bad->second;
    }
    if (error != 0) {
      std::memset(target, 0, SectorBytes);
      if (firstError == 0) firstError = error;
      continue;
    }
    std::memcpy(target, d->image.data() + size_t(s) * SectorBytes, SectorBytes);
  }
  // Returns the first error met, or 0 when every sector was read.
  return firstError;
}

uint16_t MemoryPlatform::AbsoluteDiskWrite(uint8_t drive, uint16_t count, uint16_t first,
                                           const uint8_t* buffer) {
  Pace("write", drive);
  std::lock_guard hold(disks_);
  Drive* d = DriveAt(static_cast<uint8_t>(drive + 1));
  if (d == nullptr) return dos::DiskUnknownUnit;
  if (uint16_t failure = Injected("write", d)) return failure;
  if (!d->present) return dos::DiskNotReady;
  if (d->writeProtected) return dos::DiskWriteProtected;
  // Stops at the first failing sector, and the sectors written before it stay written.
  for (uint32_t s = first; s < uint32_t{first} + count; ++s) {
    if ((s + 1) * SectorBytes > d->image.size()) return dos::DiskSectorNotFound;
    if (auto bad = d->badWrites.find(static_cast<uint16_t>(s)); bad != d->badWrites.end()) {
      return bad->second;
    }
    std::memcpy(d->image.data() + size_t(s) * SectorBytes, buffer + size_t(s - first) * SectorBytes,
                SectorBytes);
  }
  return 0;
}

int32_t MemoryPlatform::DiskSize(uint8_t drive) {
  lastError_ = {};
  Drive* d = DriveAt(drive);
  if (d == nullptr || !d->present) return -1;
  // A bad sector 0 makes the size unknown; otherwise the size is worked out from the image.
  if (d->badReads.count(0) != 0) return -1;
  return DosDiskSize(d->image.data(), d->image.size());
}

// Returns 0xFF when the size is unknown, and 0 otherwise.
uint8_t MemoryPlatform::DriveParameterBlock(uint8_t drive) { return DiskSize(drive) < 0 ? 0xFF : 0; }

void MemoryPlatform::NewDisketteConfirmed(uint8_t drive) {
  Drive* d = DriveAt(drive);
  if (d == nullptr) return;
  ++d->confirmations;
  // Confirming a new diskette swaps in the next one queued for the drive, if any.
  if (!d->queued.empty()) {
    auto [next, name, serial] = std::move(d->queued.front());
    d->queued.pop_front();
    if (serial == 0) {
      InsertDisk(drive, std::move(next), std::move(name));
    } else {
      // The same diskette again: it holds what it held when it left.
      std::vector<uint8_t> kept = DiskBySerial(serial);
      Shelve(*d);
      d->image = std::move(kept);
      d->serial = serial;
      d->present = true;
      d->writeProtected = false;
      d->badReads.clear();
      d->badWrites.clear();
    }
  }
}

std::string MemoryPlatform::DriveMediumName(uint8_t drive) {
  const Drive* d = DriveAt(drive);
  return d != nullptr && d->present ? d->name : std::string();
}

// ---------------- Files ----------------

std::shared_ptr<MemoryPlatform::MemoryFile> MemoryPlatform::Entry(std::string_view name) const {
  const std::string hostName = HostName(name);
  // Scans every entry with DOS name rules and returns the first match.
  for (const auto& [entryName, entry] : files_) {
    if (SameDosName(entryName, hostName)) return entry;
  }
  return nullptr;
}

bool MemoryPlatform::FolderExists(std::string_view hostName) const {
  std::string_view folder = FolderOf(hostName);
  // A name without a folder is in the current directory; otherwise the folder must exist as a
  // directory entry.
  if (folder.empty()) return true;
  std::shared_ptr<MemoryFile> entry = Entry(folder);
  return entry != nullptr && entry->directory;
}

void MemoryPlatform::WriteHostFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string hostName = HostName(name);
  if (!FolderExists(hostName)) throw std::logic_error("no folder for " + name);
  if (std::shared_ptr<MemoryFile> entry = Entry(hostName)) {
    if (entry->directory) throw std::logic_error(name + " is a folder");
    // The entry is updated in place, so any handle open on it sees the new bytes.
    entry->bytes = bytes;
    return;
  }
  files_[hostName] = std::make_shared<MemoryFile>(MemoryFile{false, false, bytes});
}

std::vector<uint8_t> MemoryPlatform::ReadHostFile(const std::string& name) const {
  std::shared_ptr<MemoryFile> entry = Entry(name);
  // Folders and missing files read as empty.
  return entry == nullptr || entry->directory ? std::vector<uint8_t>() : entry->bytes;
}

bool MemoryPlatform::HasHostFile(const std::string& name) const { return Entry(name) != nullptr; }

void MemoryPlatform::MakeDirectory(const std::string& name) {
  const std::string hostName = HostName(name);
  if (!FolderExists(hostName) || Entry(hostName) != nullptr) {
    throw std::logic_error("cannot make the folder " + name);
  }
  files_[hostName] = std::make_shared<MemoryFile>(MemoryFile{true, false, {}});
}

void MemoryPlatform::SetReadOnly(const std::string& name, bool on) {
  std::shared_ptr<MemoryFile> entry = Entry(name);
  if (entry == nullptr) throw std::logic_error("no file " + name);
  entry->readOnly = on;
}

void MemoryPlatform::SetHeldElsewhere(const std::string& name, bool on) {
  std::shared_ptr<MemoryFile> entry = Entry(name);
  if (entry == nullptr) throw std::logic_error("no file " + name);
  entry->heldElsewhere = on;
}

uint16_t MemoryPlatform::Refusal(std::string_view name, bool create, bool forWriting,
                                 FileSharing sharing) const {
  const std::string hostName = HostName(name);
  const bool folder = FolderExists(hostName);
  std::shared_ptr<MemoryFile> entry = folder ? Entry(hostName) : nullptr;
  // A missing file may be created only where its folder exists. Otherwise the DOS error is mapped
  // from ENOENT, depending on whether the folder exists.
  if (entry == nullptr) return create && folder ? 0 : DosOpenErrorOf(ENOENT, folder);
  if (entry->directory) return dos::AccessDenied;
  if (entry->readOnly && (create || forWriting)) return dos::AccessDenied;
  // A file held elsewhere refuses only a deny-all open, with a lock violation.
  return entry->heldElsewhere && sharing == FileSharing::DenyAll ? dos::LockViolation : 0;
}

uint16_t MemoryPlatform::DiskReset(uint8_t drive) {
  Pace("reset", drive);
  std::lock_guard hold(disks_);
  Drive* d = DriveAt(static_cast<uint8_t>(drive + 1));
  if (d == nullptr) return dos::DiskUnknownUnit;
  // Resets are counted per 0-based unit.
  ++resets_[drive];
  return Injected("reset", d);
}

FindResult MemoryPlatform::FindFirst(std::string_view pattern, uint8_t attributes) {
  uint8_t drive = 0;
  // A pattern on a drive is searched in the diskette's directory through AbsoluteDiskRead, so
  // injected failures and bad sectors apply.
  if (auto mask = DriveSearchMask(pattern, &drive)) {
    if (DriveAt(drive) == nullptr) return {dos::PathNotFound, 0};
    uint8_t unit = static_cast<uint8_t>(drive - 1);
    return FindOnDiskette(
        [this, unit](uint16_t first, uint16_t count, uint8_t* buffer) {
          return AbsoluteDiskRead(unit, count, first, buffer);
        },
        *mask, attributes);
  }
  const std::string hostName = HostName(pattern);
  if (!FolderExists(hostName)) return {dos::PathNotFound, 0};
  const std::string_view folder = FolderOf(hostName);
  std::vector<FolderEntry> entries;
  // Collects the host entries in the pattern's folder with their leaf names.
  for (const auto& [name, entry] : files_) {
    if (!SameDosName(FolderOf(name), folder)) continue;
    entries.push_back({std::string(LeafOf(name)), entry->directory, entry->bytes.size()});
  }
  return FindInFolder(entries, LeafOf(hostName), attributes);
}

FileHandle MemoryPlatform::FileCreate(std::string_view name, uint16_t recordSize,
                                      FileSharing sharing) {
  // The injected failure is checked before any refusal.
  if ((ioResult_ = Injected("create")) != 0) return 0;
  ioResult_ = Refusal(name, true, true, sharing);
  if (ioResult_ != 0) return 0;
  std::shared_ptr<MemoryFile> entry = Entry(name);
  if (entry == nullptr) {
    entry = std::make_shared<MemoryFile>();
    files_[HostName(name)] = entry;
  }
  // Creating an existing file empties it.
  entry->bytes.clear();
  return open_.Add({entry, RecordSizeOf(recordSize), true});
}

FileHandle MemoryPlatform::FileOpen(std::string_view name, uint16_t recordSize,
                                    FileAccess access, FileSharing sharing) {
  const bool forWriting = access != FileAccess::ReadOnly;
  if ((ioResult_ = Injected("open")) != 0) return 0;
  ioResult_ = Refusal(name, false, forWriting, sharing);
  if (ioResult_ != 0) return 0;
  return open_.Add({Entry(name), RecordSizeOf(recordSize), forWriting});
}

void MemoryPlatform::FileSeek(FileHandle file, uint32_t record, SeekOrigin origin) {
  OpenMemoryFile* open = open_.Use(file, ioResult_);
  if (open == nullptr) return;
  if ((ioResult_ = Injected("seek")) != 0) return;
  // Seeks in whole records from the start or the end: with 128-byte records, record 3 from the
  // start is byte 384.
  const size_t start = origin == SeekOrigin::End ? open->file->bytes.size() : 0;
  open->position = start + size_t{record} * open->recordSize;
  ioResult_ = 0;
}

std::string MemoryPlatform::TrueName(std::string_view name) {
  std::string hostName = HostName(name);
  for (const auto& [entryName, entry] : files_) {
    // The last match wins, and its stored spelling replaces the asked name.
    if (SameDosName(entryName, hostName)) hostName = entryName;
  }
  return std::string(CurrentDirectory) + "/" + hostName;
}

std::string MemoryPlatform::EnvironmentVariable(std::string_view name) {
  auto it = environment_.find(std::string(name));
  return it == environment_.end() ? std::string() : it->second;
}

// A partial record at the end is not a record: the position stays after
// the whole records that were read.
void MemoryPlatform::BlockRead(FileHandle file, uint8_t* buffer, uint16_t records,
                               uint16_t* moved) {
  if (moved != nullptr) *moved = 0;
  OpenMemoryFile* open = open_.Use(file, ioResult_);
  if (open == nullptr) return;
  if ((ioResult_ = Injected("blockread")) != 0) return;
  const std::vector<uint8_t>& bytes = open->file->bytes;
  // From 300 bytes with 128-byte records, asking for 3 records copies 300 bytes but counts 2 whole
  // records and moves to byte 256.
  const size_t left = open->position < bytes.size() ? bytes.size() - open->position : 0;
  const size_t done = std::min(size_t{records} * open->recordSize, left);
  if (done > 0) std::memcpy(buffer, bytes.data() + open->position, done);
  const size_t whole = done / open->recordSize;
  open->position += whole * open->recordSize;
  if (moved != nullptr) *moved = static_cast<uint16_t>(whole);
  ioResult_ = BlockReadResult(0, moved != nullptr, whole, records);
}

// A file opened for reading cannot be written: the write fails as it does on
// the host, where the file is not open for writing.
void MemoryPlatform::BlockWrite(FileHandle file, const uint8_t* buffer, uint16_t records,
                                uint16_t* moved) {
  if (moved != nullptr) *moved = 0;
  OpenMemoryFile* open = open_.Use(file, ioResult_);
  if (open == nullptr) return;
  if ((ioResult_ = Injected("blockwrite")) != 0) return;
  if (!open->writable) {
    ioResult_ = BlockWriteResult(EBADF, moved != nullptr, 0, records);
    return;
  }
  std::vector<uint8_t>& bytes = open->file->bytes;
  const size_t wanted = size_t{records} * open->recordSize;
  // The file grows to fit the write, and the added bytes start as zeros.
  if (bytes.size() < open->position + wanted) bytes.resize(open->position + wanted);
  if (wanted > 0) std::memcpy(bytes.data() + open->position, buffer, wanted);
  open->position += wanted;
  if (moved != nullptr) *moved = records;
  ioResult_ = BlockWriteResult(0, moved != nullptr, records, records);
}

void MemoryPlatform::FileClose(FileHandle file) {
  // An unknown handle leaves the error set by Use; otherwise the handle is removed before the
  // injected close result, so it is gone even when the close fails.
  if (open_.Use(file, ioResult_) == nullptr) return;
  open_.Remove(file);
  ioResult_ = Injected("close");
}

// A record appended whole, or, when it finds no room, not at all: the file
// stays as it was, as the real platform leaves it after taking back a write
// cut short.
uint16_t MemoryPlatform::AppendRecord(std::string_view path, std::string_view record) {
  const uint16_t refusal = Refusal(path, true, true, FileSharing::Compatible);
  if (refusal != 0) return refusal;
  std::shared_ptr<MemoryFile> entry = Entry(path);
  if (entry == nullptr) {
    entry = std::make_shared<MemoryFile>();
    files_[HostName(path)] = entry;
  }
  if (appendRoom_) {
    // A record larger than the room left is refused whole with WriteFailed, and the room stays as
    // it was.
    if (record.size() > *appendRoom_) return dos::WriteFailed;
    *appendRoom_ -= record.size();
  }
  entry->bytes.insert(entry->bytes.end(), record.begin(), record.end());
  return 0;
}

uint16_t MemoryPlatform::TakeIoResult() {
  // The result is cleared on reading, so each one is reported once.
  const uint16_t result = ioResult_;
  ioResult_ = 0;
  return result;
}

}  // namespace tamsel
