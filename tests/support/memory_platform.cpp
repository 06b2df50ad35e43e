#include "support/memory_platform.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "system/boot_sector.h"
#include "system/cp437.h"

namespace tamsel {

namespace {
constexpr uint64_t DayMs = 24ull * 3600 * 1000;
constexpr int Columns = 80;
// Waits in a row with nothing scripted and nothing consumed before the
// platform gives up on a program that would wait forever.
constexpr int IdleWaitLimit = 10000;

// The folder part of a host name, empty for a name in the current directory,
// and the name within its folder.
std::string_view FolderOf(std::string_view hostName) {
  size_t slash = hostName.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : hostName.substr(0, slash);
}

std::string_view LeafOf(std::string_view hostName) {
  size_t slash = hostName.rfind('/');
  return slash == std::string_view::npos ? hostName : hostName.substr(slash + 1);
}
}  // namespace

DisplaySetup DisplaySetup::VgaColour() { return DisplaySetup{}; }

DisplaySetup DisplaySetup::VgaMono() {
  DisplaySetup d;
  d.videoMode = 7;
  d.combination = {true, 7, 0};
  d.egaInfo = 0x0103;
  d.equipment = 0x0031;
  return d;
}

DisplaySetup DisplaySetup::Mda() {
  DisplaySetup d;
  d.videoMode = 7;
  d.combination = {false, 0, 0};
  d.egaInfo = 0x0010;
  d.characterHeight = 14;
  d.equipment = 0x0031;
  return d;
}

DisplaySetup DisplaySetup::Cga() {
  DisplaySetup d;
  d.combination = {false, 0, 0};
  d.egaInfo = 0x0010;
  d.characterHeight = 8;
  d.equipment = 0x0021;
  return d;
}

DisplaySetup DisplaySetup::EgaColour() {
  DisplaySetup d;
  d.combination = {false, 0, 0};
  d.egaInfo = 0x0003;
  d.characterHeight = 14;
  d.equipment = 0x0021;
  return d;
}

MemoryPlatform::MemoryPlatform(DisplaySetup display)
    : display_(display),
      video_(size_t{Columns} * display.rows * 2),
      work_(size_t{Columns} * 25 * 2) {
  video_.clear();
  FitVideo();
}

void MemoryPlatform::FitVideo() {
  size_t cells = size_t{Columns} * display_.rows;
  size_t had = video_.size() / 2;
  video_.resize(cells * 2);
  for (size_t i = had; i < cells; ++i) {
    video_[2 * i] = ' ';
    video_[2 * i + 1] = 0x07;
  }
}

MemoryPlatform::~MemoryPlatform() = default;

int MemoryPlatform::RunProgram(const std::function<void()>& program) {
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
  if (column < 1 || column > Columns || row < 1 || size_t(row) * Columns * 2 > video_.size()) {
    throw std::out_of_range("cell outside the screen");
  }
  return (size_t(row - 1) * Columns + size_t(column - 1)) * 2;
}

std::string MemoryPlatform::RowText(int row) const { return TextAt(1, row, Columns); }

std::string MemoryPlatform::TextAt(int column, int row, int length) const {
  std::string bytes;
  for (int i = 0; i < length; ++i) bytes += static_cast<char>(CharAt(column + i, row));
  return Cp437ToUtf8(bytes);
}

uint8_t MemoryPlatform::CharAt(int column, int row) const { return video_[CellOffset(column, row)]; }

uint8_t MemoryPlatform::AttrAt(int column, int row) const {
  return video_[CellOffset(column, row) + 1];
}

void MemoryPlatform::PokeCell(int column, int row, uint8_t character, uint8_t attr) {
  size_t at = CellOffset(column, row);
  video_[at] = character;
  video_[at + 1] = attr;
}

void MemoryPlatform::FillScreen(uint8_t character, uint8_t attr) {
  FitVideo();
  for (size_t i = 0; i < video_.size(); i += 2) {
    video_[i] = character;
    video_[i + 1] = attr;
  }
}

// ---------------- Input script ----------------

void MemoryPlatform::Key(uint8_t character, uint8_t scanCode, uint16_t flags) {
  Event e{EventKind::Key, {character, scanCode}, flags};
  script_.push_back(e);
}

void MemoryPlatform::Type(std::string_view text) {
  for (char c : text) Key(static_cast<uint8_t>(c), 0);
}

void MemoryPlatform::MouseMoveTo(int column, int row, uint16_t flags) {
  Event e{EventKind::Mouse, {}, flags};
  e.buttons = mouseButtons_;
  // A move keeps whatever buttons the script holds at that point.
  for (auto it = script_.rbegin(); it != script_.rend(); ++it) {
    if (it->kind == EventKind::Mouse) {
      e.buttons = it->buttons;
      break;
    }
  }
  e.column = column;
  e.row = row;
  script_.push_back(e);
}

void MemoryPlatform::MousePress(uint16_t buttons, int column, int row, uint16_t flags) {
  Event e{EventKind::Mouse, {}, flags};
  e.buttons = buttons;
  e.column = column;
  e.row = row;
  script_.push_back(e);
}

void MemoryPlatform::MouseRelease(int column, int row, uint16_t flags) {
  MousePress(0, column, row, flags);
}

void MemoryPlatform::Pause(uint32_t milliseconds) {
  Event e{EventKind::Pause, {}, 0};
  e.pause = milliseconds;
  script_.push_back(e);
}

void MemoryPlatform::ApplyShift(uint16_t flags) {
  shiftFlags_ = static_cast<uint16_t>((shiftFlags_ & ~0x0Fu) | (flags & 0x0Fu));
}

// Moves due events out of the script: keystrokes into the type-ahead buffer
// at once, mouse events into the mouse state one per wait of the program, so
// that every reading between two waits sees the same state and each press is
// seen by the pass that follows it. A keystroke waits until the mouse change
// before it has been read.
void MemoryPlatform::Pump(bool waiting) {
  while (!script_.empty()) {
    Event& e = script_.front();
    if (e.kind == EventKind::Pause) {
      if (!pausing_) {
        pausing_ = true;
        pauseUntil_ = clockMs_ + e.pause;
      }
      if (clockMs_ < pauseUntil_) return;
      pausing_ = false;
      script_.pop_front();
      idleWaits_ = 0;
      continue;
    }
    if (e.kind == EventKind::Key) {
      if (mouseChangePending_) return;
      typeAhead_.push_back(e.key);
      typeAheadFlags_.push_back(e.flags);
      script_.pop_front();
      idleWaits_ = 0;
      continue;
    }
    // Mouse event.
    if (!waiting || mouseChangePending_) return;
    for (int b = 0; b < 3; ++b) {
      uint16_t bit = static_cast<uint16_t>(1u << b);
      bool was = (mouseButtons_ & bit) != 0;
      bool now = (e.buttons & bit) != 0;
      if (!was && now) ++pressCounts_[b];
      if (was && !now) ++releaseCounts_[b];
    }
    mouseButtons_ = e.buttons;
    mouseX_ = static_cast<uint16_t>(std::max(0, (e.column - 1) * 8));
    mouseY_ = static_cast<uint16_t>(std::max(0, (e.row - 1) * 8));
    ApplyShift(e.flags);
    mouseChangePending_ = mouseDriver_ == MouseDriver::Present;
    script_.pop_front();
    idleWaits_ = 0;
    if (mouseChangePending_) return;
  }
}

// ---------------- Keyboard ----------------

Keystroke MemoryPlatform::ReadKeystroke(bool enhanced) {
  Pump();
  while (typeAhead_.empty()) WaitForInput(10);
  Keystroke key = typeAhead_.front();
  ApplyShift(typeAheadFlags_.front());
  typeAhead_.pop_front();
  typeAheadFlags_.pop_front();
  idleWaits_ = 0;
  // The plain read reports the extended keys of the enhanced keyboard with
  // character 0, as the old BIOS function does.
  if (!enhanced && key.character == 0xE0 && key.scanCode != 0) key.character = 0;
  Pump();
  return key;
}

bool MemoryPlatform::KeystrokeWaiting() {
  Advance(1);
  Pump();
  return !typeAhead_.empty();
}

void MemoryPlatform::FlushTypeAhead() {
  ++flushes_;
  Pump();
  typeAhead_.clear();
  typeAheadFlags_.clear();
}

uint8_t MemoryPlatform::ExtendedShiftState() {
  // Without the enhanced services the call returns AL as it was (0).
  return enhanced_ ? static_cast<uint8_t>(shiftFlags_ & 0xFF) : 0;
}

uint32_t MemoryPlatform::TickCount() {
  return static_cast<uint32_t>((clockMs_ % DayMs) * 182 / 10000);
}

void MemoryPlatform::WaitForInput(uint16_t milliseconds) {
  Advance(milliseconds);
  if (script_.empty() && typeAhead_.empty() && !mouseChangePending_) {
    if (!onWait_) {
      throw ScriptExhausted("the program waits for input and nothing is scripted");
    }
    onWait_();
    if (script_.empty() && typeAhead_.empty()) {
      throw ScriptExhausted("the program waits for input and the wait callback scripted nothing");
    }
  }
  if (script_.empty() && ++idleWaits_ > IdleWaitLimit) {
    throw ScriptExhausted("the program keeps waiting although its input is all there");
  }
  Pump(true);
}

// ---------------- Mouse driver ----------------

void MemoryPlatform::InstallMouse(uint16_t buttons) {
  mouseDriver_ = MouseDriver::Present;
  mouseButtonCount_ = buttons;
}

void MemoryPlatform::RemoveMouse(bool iretVector) {
  mouseDriver_ = iretVector ? MouseDriver::Iret : MouseDriver::None;
  mouseButtonCount_ = 0;
}

bool MemoryPlatform::MouseDriverInstalled() { return mouseDriver_ == MouseDriver::Present; }

MouseResetResult MemoryPlatform::MouseReset() {
  mouseCalls_.push_back({0});
  if (mouseDriver_ != MouseDriver::Present) return {0, 0};
  pointerShown_ = -1;
  minX_ = 0;
  maxX_ = Columns * 8 - 1;
  minY_ = 0;
  maxY_ = static_cast<uint16_t>(display_.rows * 8 - 1);
  return {0xFFFF, mouseButtonCount_};
}

void MemoryPlatform::MouseShowPointer() {
  mouseCalls_.push_back({1});
  if (pointerShown_ < 0) ++pointerShown_;
}

void MemoryPlatform::MouseHidePointer() {
  mouseCalls_.push_back({2});
  --pointerShown_;
}

MouseState MemoryPlatform::MouseReadState() {
  mouseCalls_.push_back({3});
  Advance(1);
  Pump();
  mouseChangePending_ = false;
  return {mouseButtons_, mouseX_, mouseY_};
}

void MemoryPlatform::MouseSetPosition(uint16_t x, uint16_t y) {
  mouseCalls_.push_back({4, x, y});
  mouseX_ = std::clamp(x, minX_, maxX_);
  mouseY_ = std::clamp(y, minY_, maxY_);
}

MouseButtonData MemoryPlatform::MousePressData(uint16_t button) {
  mouseCalls_.push_back({5, button});
  Pump();
  MouseButtonData data{mouseButtons_, 0, mouseX_, mouseY_};
  if (button < 3) {
    data.count = pressCounts_[button];
    pressCounts_[button] = 0;
  }
  return data;
}

MouseButtonData MemoryPlatform::MouseReleaseData(uint16_t button) {
  mouseCalls_.push_back({6, button});
  Pump();
  MouseButtonData data{mouseButtons_, 0, mouseX_, mouseY_};
  if (button < 3) {
    data.count = releaseCounts_[button];
    releaseCounts_[button] = 0;
  }
  return data;
}

void MemoryPlatform::MouseSetHorizontalLimits(uint16_t min, uint16_t max) {
  mouseCalls_.push_back({7, min, max});
  minX_ = std::min(min, max);
  maxX_ = std::max(min, max);
  mouseX_ = std::clamp(mouseX_, minX_, maxX_);
}

void MemoryPlatform::MouseSetVerticalLimits(uint16_t min, uint16_t max) {
  mouseCalls_.push_back({8, min, max});
  minY_ = std::min(min, max);
  maxY_ = std::max(min, max);
  mouseY_ = std::clamp(mouseY_, minY_, maxY_);
}

// ---------------- Video ----------------

void MemoryPlatform::SetCursorPosition(uint8_t page, uint8_t row, uint8_t column) {
  if (page != 0) return;
  cursorRow_ = row;
  cursorColumn_ = column;
}

BiosCursor MemoryPlatform::ReadCursor(uint8_t page) {
  if (page != 0) return {};
  return {cursorRow_, cursorColumn_, cursorStart_, cursorEnd_};
}

void MemoryPlatform::SetCursorShape(uint8_t start, uint8_t end) {
  cursorStart_ = start;
  cursorEnd_ = end;
}

VideoState MemoryPlatform::ReadVideoState() { return {display_.videoMode, Columns, 0}; }

uint16_t MemoryPlatform::EgaInformation(uint16_t bx) {
  return display_.egaInfo == 0x0010 ? bx : display_.egaInfo;
}

// ---------------- Clock, speaker, exit ----------------

void MemoryPlatform::SetTime(int hours, int minutes, int seconds, int hundredths) {
  clockMs_ = ((uint64_t(hours) * 60 + uint64_t(minutes)) * 60 + uint64_t(seconds)) * 1000 +
             uint64_t(hundredths) * 10;
}

void MemoryPlatform::Advance(uint32_t milliseconds) { clockMs_ += milliseconds; }

DosTime MemoryPlatform::GetTime() {
  uint64_t ms = clockMs_ % DayMs;
  DosTime t;
  t.hours = static_cast<uint8_t>(ms / 3600000);
  t.minutes = static_cast<uint8_t>(ms / 60000 % 60);
  t.seconds = static_cast<uint8_t>(ms / 1000 % 60);
  t.hundredths = static_cast<uint8_t>(ms / 10 % 100);
  return t;
}

void MemoryPlatform::CloseTone() {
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

void MemoryPlatform::Delay(uint16_t milliseconds) { Advance(milliseconds); }

void MemoryPlatform::Exit(int code) { throw ProgramExit{code}; }

void MemoryPlatform::SetRom(uint8_t model, std::string date) {
  romModel_ = model;
  date.resize(8, ' ');
  std::copy_n(date.begin(), 8, romDate_.begin());
}

void MemoryPlatform::SetFreeMemory(int32_t maxAvail, std::optional<int32_t> memAvail) {
  maxAvail_ = maxAvail;
  memAvail_ = memAvail.value_or(maxAvail);
}

// ---------------- Drives ----------------

MemoryPlatform::Drive* MemoryPlatform::DriveAt(uint8_t drive) {
  return drive >= 1 && drive <= 2 ? &drives_[drive - 1] : nullptr;
}

const MemoryPlatform::Drive* MemoryPlatform::DriveAt(uint8_t drive) const {
  return drive >= 1 && drive <= 2 ? &drives_[drive - 1] : nullptr;
}

void MemoryPlatform::InsertDisk(uint8_t drive, std::vector<uint8_t> image) {
  Drive* d = DriveAt(drive);
  if (d == nullptr) throw std::out_of_range("no such drive");
  d->image = std::move(image);
  d->present = !d->image.empty();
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

void MemoryPlatform::QueueDisk(uint8_t drive, std::vector<uint8_t> image) {
  Drive* d = DriveAt(drive);
  if (d == nullptr) throw std::out_of_range("no such drive");
  d->queued.push_back(std::move(image));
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
  Drive* d = DriveAt(static_cast<uint8_t>(drive + 1));
  if (d == nullptr) return 0x0101;  // unknown unit
  if (!d->present) return dos::DiskNotReady;
  // As the real drives do: a failed transfer is read again sector by sector,
  // so every readable sector arrives and only the failed ones are zeros.
  uint16_t firstError = 0;
  for (uint32_t s = first; s < uint32_t{first} + count; ++s) {
    uint8_t* target = buffer + size_t(s - first) * SectorBytes;
    uint16_t error = 0;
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
  return firstError;
}

uint16_t MemoryPlatform::AbsoluteDiskWrite(uint8_t drive, uint16_t count, uint16_t first,
                                           const uint8_t* buffer) {
  Drive* d = DriveAt(static_cast<uint8_t>(drive + 1));
  if (d == nullptr) return 0x0101;
  if (!d->present) return dos::DiskNotReady;
  if (d->writeProtected) return dos::DiskWriteProtected;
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
  Drive* d = DriveAt(drive);
  if (d == nullptr || !d->present) return -1;
  if (d->badReads.count(0) != 0) return -1;
  return DosDiskSize(d->image.data(), d->image.size());
}

uint8_t MemoryPlatform::DriveParameterBlock(uint8_t drive) { return DiskSize(drive) < 0 ? 0xFF : 0; }

void MemoryPlatform::NewDisketteConfirmed(uint8_t drive) {
  Drive* d = DriveAt(drive);
  if (d == nullptr) return;
  ++d->confirmations;
  if (!d->queued.empty()) {
    std::vector<uint8_t> next = std::move(d->queued.front());
    d->queued.pop_front();
    InsertDisk(drive, std::move(next));
  }
}

// ---------------- Files ----------------

std::shared_ptr<MemoryPlatform::MemoryFile> MemoryPlatform::Entry(std::string_view name) const {
  const std::string hostName = HostName(name);
  for (const auto& [entryName, entry] : files_) {
    if (SameDosName(entryName, hostName)) return entry;
  }
  return nullptr;
}

bool MemoryPlatform::FolderExists(std::string_view hostName) const {
  std::string_view folder = FolderOf(hostName);
  if (folder.empty()) return true;
  std::shared_ptr<MemoryFile> entry = Entry(folder);
  return entry != nullptr && entry->directory;
}

void MemoryPlatform::WriteHostFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string hostName = HostName(name);
  if (!FolderExists(hostName)) throw std::logic_error("no folder for " + name);
  if (std::shared_ptr<MemoryFile> entry = Entry(hostName)) {
    if (entry->directory) throw std::logic_error(name + " is a folder");
    entry->bytes = bytes;
    return;
  }
  files_[hostName] = std::make_shared<MemoryFile>(MemoryFile{false, false, bytes});
}

std::vector<uint8_t> MemoryPlatform::ReadHostFile(const std::string& name) const {
  std::shared_ptr<MemoryFile> entry = Entry(name);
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

uint16_t MemoryPlatform::Refusal(std::string_view name, bool create, bool forWriting) const {
  const std::string hostName = HostName(name);
  const bool folder = FolderExists(hostName);
  std::shared_ptr<MemoryFile> entry = folder ? Entry(hostName) : nullptr;
  if (entry == nullptr) return create && folder ? 0 : DosOpenErrorOf(ENOENT, folder);
  if (entry->directory) return dos::AccessDenied;
  return entry->readOnly && (create || forWriting) ? dos::AccessDenied : 0;
}

FindResult MemoryPlatform::FindFirst(std::string_view pattern, uint8_t attributes) {
  uint8_t drive = 0;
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
  for (const auto& [name, entry] : files_) {
    if (!SameDosName(FolderOf(name), folder)) continue;
    entries.push_back({std::string(LeafOf(name)), entry->directory, entry->bytes.size()});
  }
  return FindInFolder(entries, LeafOf(hostName), attributes);
}

FileHandle MemoryPlatform::FileCreate(std::string_view name, uint16_t recordSize) {
  ioResult_ = Refusal(name, true, true);
  if (ioResult_ != 0) return 0;
  std::shared_ptr<MemoryFile> entry = Entry(name);
  if (entry == nullptr) {
    entry = std::make_shared<MemoryFile>();
    files_[HostName(name)] = entry;
  }
  entry->bytes.clear();
  return open_.Add({entry, RecordSizeOf(recordSize), true});
}

FileHandle MemoryPlatform::FileOpen(std::string_view name, uint16_t recordSize,
                                    FileAccess access) {
  const bool forWriting = access != FileAccess::ReadOnly;
  ioResult_ = Refusal(name, false, forWriting);
  if (ioResult_ != 0) return 0;
  return open_.Add({Entry(name), RecordSizeOf(recordSize), forWriting});
}

void MemoryPlatform::FileSeek(FileHandle file, uint32_t record, SeekOrigin origin) {
  OpenMemoryFile* open = open_.Use(file, ioResult_);
  if (open == nullptr) return;
  const size_t start = origin == SeekOrigin::End ? open->file->bytes.size() : 0;
  open->position = start + size_t{record} * open->recordSize;
  ioResult_ = 0;
}

std::string MemoryPlatform::TrueName(std::string_view name) {
  std::string hostName = HostName(name);
  for (const auto& [entryName, entry] : files_) {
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
  const std::vector<uint8_t>& bytes = open->file->bytes;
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
  if (!open->writable) {
    ioResult_ = BlockWriteResult(EBADF, moved != nullptr, 0, records);
    return;
  }
  std::vector<uint8_t>& bytes = open->file->bytes;
  const size_t wanted = size_t{records} * open->recordSize;
  if (bytes.size() < open->position + wanted) bytes.resize(open->position + wanted);
  if (wanted > 0) std::memcpy(bytes.data() + open->position, buffer, wanted);
  open->position += wanted;
  if (moved != nullptr) *moved = records;
  ioResult_ = BlockWriteResult(0, moved != nullptr, records, records);
}

void MemoryPlatform::FileClose(FileHandle file) {
  if (open_.Use(file, ioResult_) == nullptr) return;
  open_.Remove(file);
  ioResult_ = 0;
}

uint16_t MemoryPlatform::TakeIoResult() {
  const uint16_t result = ioResult_;
  ioResult_ = 0;
  return result;
}

}  // namespace tamsel
