/*
 * Keeps the BIOS state in memory and decides how received input becomes keystrokes and mouse
 * state. Received events wait in a queue until a pump moves them on: keys go into the type-ahead
 * buffer, and mouse reports go into the mouse state and the per-button press and release records.
 * After a mouse change is applied, mouseChangePending_ holds later input back until
 * MouseReadState, NextKeystroke or a pass-over in KeystrokeWaiting clears it. servedSinceKeyCheck_
 * tells KeystrokeWaiting whether a wait or a read came between two looks for a key. Video memory
 * is resized to the current row count each time it is fetched.
 */
#include "system/bios_model.h"

#include <algorithm>

namespace tamsel {

namespace {

// The driver's position of a 1-based cell (its top-left pixel), kept within
// the limits however far off the report lies.
uint16_t PixelOfCell(int cell, uint16_t min, uint16_t max) {
  // Cell 1 maps to pixel 0 and cell 3 to pixel 16, and a cell below 1 counts as 1. The 64-bit
  // product cannot overflow before the clamp, so cell 81 with a maximum of 639 gives 640, which is
  // clamped to 639.
  const int64_t pixel = (int64_t{std::max(cell, 1)} - 1) * 8;
  return static_cast<uint16_t>(std::clamp<int64_t>(pixel, min, max));
}

}  // namespace

DisplaySetup DisplaySetup::VgaColour() { return DisplaySetup{}; }

DisplaySetup DisplaySetup::VgaMono() {
  return {.videoMode = 7, .combination = {true, 7, 0}, .egaInfo = 0x0103, .equipment = 0x0031};
}

DisplaySetup DisplaySetup::Mda() {
  return {.videoMode = 7, .combination = {}, .characterHeight = 14, .equipment = 0x0031};
}

DisplaySetup DisplaySetup::Cga() {
  return {.combination = {}, .characterHeight = 8, .equipment = 0x0021};
}

DisplaySetup DisplaySetup::EgaColour() {
  return {.combination = {}, .egaInfo = 0x0003, .characterHeight = 14, .equipment = 0x0021};
}

BiosModel::BiosModel(DisplaySetup display)
    : display_(display), work_(size_t{TextColumns} * 25 * 2) {
  // Sizes and blanks the video memory for the setup's row count right away.
  VideoMemory();
}

// ---------------- Display and video memory ----------------

uint16_t BiosModel::EgaInformation(uint16_t bx) const {
  // When the setup holds 0010h, the caller's BX comes back unchanged.
  return display_.egaInfo == 0x0010 ? bx : display_.egaInfo;
}

uint8_t BiosModel::TextRows() {
  // Resizes the cells first, so a row count changed through Display() is followed before it is
  // reported.
  VideoMemory();
  return display_.rows;
}

uint8_t* BiosModel::VideoMemory() {
  const size_t cells = size_t{TextColumns} * display_.rows;
  const size_t had = video_.size() / 2;
  // Resizing keeps the cells already there, and the loop blanks only the cells from `had` on; when
  // the buffer shrinks, the loop does nothing.
  video_.resize(cells * 2);
  for (size_t i = had; i < cells; ++i) {
    video_[2 * i] = ' ';
    video_[2 * i + 1] = 0x07;
  }
  return video_.data();
}

// ---------------- Cursor ----------------

void BiosModel::SetCursorPosition(uint8_t page, uint8_t row, uint8_t column) {
  // Only page 0 is kept; a position for any other page is dropped, and a read of that page returns
  // a default cursor.
  if (page != 0) return;
  cursor_.row = row;
  cursor_.column = column;
}

BiosCursor BiosModel::ReadCursor(uint8_t page) const { return page == 0 ? cursor_ : BiosCursor{}; }

void BiosModel::SetCursorShape(uint8_t start, uint8_t end) {
  cursor_.startLine = start;
  cursor_.endLine = end;
}

bool BiosModel::CursorHidden() const {
  return (cursor_.startLine & 0x20) != 0 || (cursor_.startLine == 0 && cursor_.endLine == 0);
}

// ---------------- Keyboard ----------------

void BiosModel::ApplyShift(uint16_t flags) {
  // Only the low four bits are taken from the new flags, and the higher bits stay: 0130h with
  // flags 0003h gives 0133h.
  shiftFlags_ = static_cast<uint16_t>((shiftFlags_ & ~0x0Fu) | (flags & 0x0Fu));
}

void BiosModel::ApplyMouse(const InputEvent& event) {
  const uint16_t x = PixelOfCell(event.column, minX_, maxX_);
  const uint16_t y = PixelOfCell(event.row, minY_, maxY_);
  for (size_t b = 0; b < 3; ++b) {
    const auto bit = static_cast<uint16_t>(1u << b);
    const bool was = (mouse_.buttons & bit) != 0;
    const bool now = (event.buttons & bit) != 0;
    // Only buttons whose state changed are recorded: a new press goes into presses_, a release
    // into releases_, each counted and stamped with this report's position.
    if (was == now) continue;
    MouseButtonData& data = now ? presses_[b] : releases_[b];
    ++data.count;
    data.x = x;
    data.y = y;
  }
  mouse_ = {event.buttons, x, y};
  ApplyShift(event.flags);
}

bool BiosModel::Pump(MouseReports reports) {
  // A wait that takes one mouse change counts as served, so the next KeystrokeWaiting does not
  // pass the reports over.
  if (reports == MouseReports::OnePerWait) servedSinceKeyCheck_ = true;
  bool moved = false;
  while (!received_.empty()) {
    const InputEvent& e = received_.front();
    if (e.kind == InputEvent::Kind::Key) {
      // Keys that arrive after an unread mouse change stay queued behind it.
      if (mouseChangePending_) break;
      // A key beyond the limit is still taken off the queue below, so it is lost.
      if (typeAhead_.size() < TypeAheadLimit) typeAhead_.emplace_back(e.key, e.flags);
    } else {
      // Hold stops at the first mouse report and leaves it and everything after it queued.
      if (reports == MouseReports::Hold || mouseChangePending_) break;
      ApplyMouse(e);
      // With a driver and OnePerWait, this change blocks the rest of the queue until it is read.
      // PassOver never sets the flag, so it applies every report in one loop, and without a driver
      // nothing is ever pending.
      mouseChangePending_ = mouseDriver_ && reports == MouseReports::OnePerWait;
    }
    received_.pop_front();
    moved = true;
  }
  return moved;
}

uint16_t BiosModel::ButtonsAfterReceived() const {
  // Scans from the newest event back, so the last mouse report wins; with no report queued, the
  // current buttons hold.
  for (auto it = received_.rbegin(); it != received_.rend(); ++it) {
    if (it->kind == InputEvent::Kind::Mouse) return it->buttons;
  }
  return mouse_.buttons;
}

std::optional<Keystroke> BiosModel::NextKeystroke(bool enhanced) {
  servedSinceKeyCheck_ = true;
  Pump(MouseReports::Hold);
  // With no key typed but keys held behind a mouse change, the change counts as read, and a second
  // pump lets those keys in.
  if (typeAhead_.empty() && mouseChangePending_) {
    mouseChangePending_ = false;
    Pump(MouseReports::Hold);
  }
  if (typeAhead_.empty()) return std::nullopt;
  auto [key, flags] = typeAhead_.front();
  typeAhead_.pop_front();
  ApplyShift(flags);
  // A keystroke with character E0h and a non-zero scan code reads as character 0 on the plain
  // call.
  if (!enhanced && key.character == 0xE0 && key.scanCode != 0) key.character = 0;
  // Pumps again, so keys queued behind the one taken move into the buffer.
  Pump(MouseReports::Hold);
  return key;
}

bool BiosModel::KeystrokeWaiting() {
  Pump(MouseReports::Hold);
  // A pass-over happens only when no key waits and no wait or read came since the previous look.
  const bool passOver = typeAhead_.empty() && !servedSinceKeyCheck_;
  servedSinceKeyCheck_ = false;
  if (passOver) {
    mouseChangePending_ = false;
    Pump(MouseReports::PassOver);
  }
  return !typeAhead_.empty();
}

void BiosModel::FlushTypeAhead() {
  Pump(MouseReports::Hold);
  typeAhead_.clear();
  // The queued keys are dropped but the mouse reports keep their order.
  std::erase_if(received_, [](const InputEvent& e) { return e.kind == InputEvent::Kind::Key; });
}

uint8_t BiosModel::ExtendedShiftState() const {
  return enhanced_ ? static_cast<uint8_t>(shiftFlags_ & 0xFF) : 0;
}

// ---------------- Mouse driver ----------------

void BiosModel::InstallMouseDriver(uint16_t buttons) {
  mouseDriver_ = true;
  mouseButtonCount_ = buttons;
}

void BiosModel::RemoveMouseDriver() {
  mouseDriver_ = false;
  mouseButtonCount_ = 0;
}

MouseResetResult BiosModel::MouseReset() {
  if (!mouseDriver_) return {0, 0};
  // The reset hides the pointer, sets the limits to the whole screen (0 to 639 across, 0 to 199 at
  // 25 rows) and clears the button records.
  pointerCounter_ = -1;
  minX_ = 0;
  maxX_ = TextColumns * 8 - 1;
  minY_ = 0;
  maxY_ = static_cast<uint16_t>(display_.rows * 8 - 1);
  presses_ = {};
  releases_ = {};
  return {0xFFFF, mouseButtonCount_};
}

void BiosModel::MouseShowPointer() {
  // The counter never rises above 0; hides have no floor, so each extra hide needs its own show.
  if (pointerCounter_ < 0) ++pointerCounter_;
}

MouseState BiosModel::MouseReadState() {
  Pump(MouseReports::Hold);
  // A read counts as seeing the change, which frees the held input for the next pump.
  mouseChangePending_ = false;
  return mouse_;
}

void BiosModel::MouseSetPosition(uint16_t x, uint16_t y) {
  mouse_.x = std::clamp(x, minX_, maxX_);
  mouse_.y = std::clamp(y, minY_, maxY_);
}

MouseButtonData BiosModel::TakeButtonData(std::array<MouseButtonData, 3>& records,
                                          uint16_t button) {
  Pump(MouseReports::Hold);
  // A button number of 3 or more returns the current position and buttons with a count of 0.
  if (button >= 3) return {mouse_.buttons, 0, mouse_.x, mouse_.y};
  MouseButtonData data = records[button];
  data.buttons = mouse_.buttons;
  // Only the count is cleared; the position stays for the next query.
  records[button].count = 0;
  return data;
}

MouseButtonData BiosModel::MousePressData(uint16_t button) {
  return TakeButtonData(presses_, button);
}

MouseButtonData BiosModel::MouseReleaseData(uint16_t button) {
  return TakeButtonData(releases_, button);
}

void BiosModel::MouseSetHorizontalLimits(uint16_t min, uint16_t max) {
  // Limits given in reverse order are swapped, and the pointer is pulled inside the new range.
  minX_ = std::min(min, max);
  maxX_ = std::max(min, max);
  mouse_.x = std::clamp(mouse_.x, minX_, maxX_);
}

void BiosModel::MouseSetVerticalLimits(uint16_t min, uint16_t max) {
  minY_ = std::min(min, max);
  maxY_ = std::max(min, max);
  mouse_.y = std::clamp(mouse_.y, minY_, maxY_);
}

// ---------------- Clock ----------------

uint32_t BiosModel::TicksAt(uint64_t milliseconds) {
  // Time wraps to the day, and 182 ticks per 10000 ms gives 18.2 per second: 1000 ms gives 18
  // ticks after truncation, and a whole day gives 1572480.
  return static_cast<uint32_t>(milliseconds % DayMs * 182 / 10000);
}

DosTime BiosModel::TimeAt(uint64_t milliseconds) {
  // For example, 3723450 ms gives 1 hour, 2 minutes, 3 seconds and 45 hundredths.
  const uint64_t ms = milliseconds % DayMs;
  DosTime t;
  t.hours = static_cast<uint8_t>(ms / 3600000);
  t.minutes = static_cast<uint8_t>(ms / 60000 % 60);
  t.seconds = static_cast<uint8_t>(ms / 1000 % 60);
  t.hundredths = static_cast<uint8_t>(ms / 10 % 100);
  return t;
}

}  // namespace tamsel
