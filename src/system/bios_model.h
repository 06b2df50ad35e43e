// The BIOS as the program relies on it, kept in memory without a call to the
// operating system: the display adapter's answers and the text video
// memory, the cursor, the keyboard's type-ahead buffer and shift state, the
// mouse driver, and the clock's tick arithmetic. A platform owns one, hands
// it the input it receives and shows the cells it holds; the rules by which
// received input becomes keystrokes and mouse state live here once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "system/platform.h"

namespace tamsel {

// One piece of received input: a keystroke, or a mouse report of the cell
// the pointer is on and the buttons held after it.
struct InputEvent {
  enum class Kind { Key, Mouse };
  Kind kind = Kind::Key;
  Keystroke key;         // for a key
  uint16_t flags = 0;    // shift-state bits held with the key or mouse report
  uint16_t buttons = 0;  // for a mouse report: the buttons held after it
  int column = 1;        // 1-based cell of the mouse report on the 80-column screen
  int row = 1;
};

// What the display adapter answers through the video BIOS and the equipment
// word, and how many text rows it shows.
struct DisplaySetup {
  uint8_t videoMode = 3;
  DisplayCombination combination{true, 8, 0};  // VGA colour
  uint16_t egaInfo = 0x0010;                   // BX after 12h: 0010h means no EGA
  uint16_t characterHeight = 16;
  uint16_t equipment = 0x0020;  // one floppy, initial video mode 80x25 colour
  uint8_t rows = 25;

  static DisplaySetup VgaColour();
  static DisplaySetup VgaMono();    // VGA with a monochrome monitor, mode 7
  static DisplaySetup Mda();        // no 1Ah, no EGA, equipment says monochrome
  static DisplaySetup Cga();        // no 1Ah, no EGA, colour equipment
  static DisplaySetup EgaColour();  // no 1Ah, EGA with colour monitor
};

// How a pump treats the mouse reports among the received input.
enum class MouseReports {
  Hold,        // not applied: the keys before the first one move on
  OnePerWait,  // one change applied, then held until the program reads it
  PassOver,    // all applied at once: the program is not reading the mouse
};

class BiosModel {
 public:
  static constexpr size_t TypeAheadLimit = 256;
  static constexpr uint64_t DayMs = 24ull * 3600 * 1000;

  explicit BiosModel(DisplaySetup display = DisplaySetup::VgaColour());

  // ---------------- Display and video memory ----------------
  // Changes made here (the row count too) are followed by the next call.
  DisplaySetup& Display() { return display_; }
  const DisplaySetup& Display() const { return display_; }
  VideoState ReadVideoState() const { return {display_.videoMode, TextColumns, 0}; }
  // Function 12h: BX comes back unchanged when there is no EGA to answer.
  uint16_t EgaInformation(uint16_t bx) const;
  uint8_t TextRows();
  // 80 x TextRows cells of character and attribute; rows added by a larger
  // row count start blank in light grey on black.
  uint8_t* VideoMemory();
  const std::vector<uint8_t>& Cells() const { return video_; }
  uint8_t* WorkBuffer() { return work_.data(); }
  void SelectBlink(bool blink) { blink_ = blink; }
  bool Blinking() const { return blink_; }

  // ---------------- Cursor (display page 0 only) ----------------
  void SetCursorPosition(uint8_t page, uint8_t row, uint8_t column);
  BiosCursor ReadCursor(uint8_t page) const;
  void SetCursorShape(uint8_t start, uint8_t end);
  // The cursor is off: start line with bit 5 set, or both lines 0.
  bool CursorHidden() const;

  // ---------------- Keyboard ----------------
  // Input received, in the order it arrived; it takes effect in a pump.
  void Receive(const InputEvent& event) { received_.push_back(event); }
  bool InputReceived() const { return !received_.empty(); }
  // The buttons held once the input received so far has taken effect.
  uint16_t ButtonsAfterReceived() const;
  // Moves received input on: keystrokes into the type-ahead buffer, mouse
  // reports into the mouse state as `reports` says, so that in a wait each
  // press is seen by the pass that follows it. A keystroke waits behind a
  // mouse change that the program has not read yet. True when anything
  // moved on.
  bool Pump(MouseReports reports);
  // The next keystroke of the type-ahead buffer, with its shift state; none
  // when the buffer is empty. A mouse change still unread that holds the
  // keys back counts as seen: a caller that wants a keystroke is not going
  // to read the mouse first. The plain read (not enhanced) reports the
  // enhanced keyboard's separate keys with character 0, as the old BIOS
  // function does.
  std::optional<Keystroke> NextKeystroke(bool enhanced);
  // Whether a keystroke waits. A wait for a key waits for input or reads a
  // keystroke between two looks that find none; a caller that looks for
  // keys twice with neither in between (the copy loop between two chunks)
  // never takes the mouse reports in turn: they are passed over, so that no
  // key waits behind them for ever. (Reading the mouse is no sign: the
  // screen reads it to keep the pointer off the cells it writes.)
  bool KeystrokeWaiting();
  // Empties the type-ahead buffer and drops the keys received, not the
  // mouse reports.
  void FlushTypeAhead();
  size_t TypeAheadCount() const { return typeAhead_.size(); }
  bool MouseChangePending() const { return mouseChangePending_; }
  uint16_t ShiftFlags() const { return shiftFlags_; }
  void SetShiftFlags(uint16_t flags) { shiftFlags_ = flags; }
  // Function 12h: without the enhanced keyboard's services AL stays 0.
  uint8_t ExtendedShiftState() const;
  void SetEnhancedKeyboard(bool enhanced) { enhanced_ = enhanced; }

  // ---------------- Mouse driver ----------------
  void InstallMouseDriver(uint16_t buttons);
  void RemoveMouseDriver();
  bool MouseDriverInstalled() const { return mouseDriver_; }
  MouseResetResult MouseReset();
  void MouseShowPointer();
  void MouseHidePointer() { --pointerCounter_; }
  bool PointerShown() const { return pointerCounter_ == 0; }
  // The state as the last change left it; keystrokes received move on.
  MouseState MouseReadState();
  void MouseSetPosition(uint16_t x, uint16_t y);
  // Presses or releases of the button since the last query, at the place
  // of the last one; the query clears the count.
  MouseButtonData MousePressData(uint16_t button);
  MouseButtonData MouseReleaseData(uint16_t button);
  void MouseSetHorizontalLimits(uint16_t min, uint16_t max);
  void MouseSetVerticalLimits(uint16_t min, uint16_t max);
  // Sets the pointer and buttons directly, beyond the limits too.
  void PlaceMouse(uint16_t x, uint16_t y) { mouse_.x = x, mouse_.y = y; }
  void SetMouseButtons(uint16_t buttons) { mouse_.buttons = buttons; }

  // ---------------- Clock ----------------
  // Timer ticks (18.2 Hz) and the DOS time at a time of day in milliseconds;
  // a later day counts from midnight again.
  static uint32_t TicksAt(uint64_t milliseconds);
  static DosTime TimeAt(uint64_t milliseconds);

 private:
  void ApplyShift(uint16_t flags);
  void ApplyMouse(const InputEvent& event);
  MouseButtonData TakeButtonData(std::array<MouseButtonData, 3>& records, uint16_t button);

  DisplaySetup display_;
  std::vector<uint8_t> video_;
  std::vector<uint8_t> work_;
  bool blink_ = true;
  BiosCursor cursor_{0, 0, 6, 7};

  std::deque<InputEvent> received_;
  std::deque<std::pair<Keystroke, uint16_t>> typeAhead_;
  bool mouseChangePending_ = false;  // applied, not yet read by the program
  // A wait for input or a keystroke read since the last look for a key.
  bool servedSinceKeyCheck_ = true;
  uint16_t shiftFlags_ = 0;
  bool enhanced_ = true;

  bool mouseDriver_ = false;
  uint16_t mouseButtonCount_ = 0;
  int pointerCounter_ = -1;        // the driver's show counter: shown at 0
  MouseState mouse_;
  uint16_t minX_ = 0, maxX_ = TextColumns * 8 - 1, minY_ = 0, maxY_ = 25 * 8 - 1;
  std::array<MouseButtonData, 3> presses_{};
  std::array<MouseButtonData, 3> releases_{};
};

}  // namespace tamsel
