// The platform on a Linux terminal: the video memory is shown through
// ncursesw, keystrokes and the mouse come from the terminal's input, tones
// play on the console speaker or ring the terminal bell, and waits sleep in
// poll(). The drives, files, clock and machine come from LinuxSystem.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "linux/input_decoder.h"
#include "linux/linux_system.h"

namespace tamsel {

class LinuxPlatform final : public LinuxSystem {
 public:
  static constexpr int Columns = 80;
  static constexpr int Rows = 25;

  // Drives from the environment, files in `folder` (the current directory),
  // input from standard input. The terminal is not touched until
  // OpenTerminal.
  explicit LinuxPlatform(std::filesystem::path folder);
  // Input from `inputFd`, drives and files as given; for tests, which feed
  // the input through a pipe and never open the terminal.
  LinuxPlatform(int inputFd, const DriveSetup& drives, std::filesystem::path folder);
  ~LinuxPlatform() override;

  LinuxPlatform(const LinuxPlatform&) = delete;
  LinuxPlatform& operator=(const LinuxPlatform&) = delete;

  // Takes over the terminal: checks that standard input and output are a
  // terminal of at least 80 x 25 cells, then starts the full-screen mode
  // (alternate screen, raw input, mouse reporting). On failure nothing has
  // been drawn, the terminal is as it was, and `problem` tells why.
  bool OpenTerminal(std::string& problem);
  // Gives the terminal back as it was found; also done by Exit.
  void CloseTerminal();
  bool TerminalOpen() const { return open_; }
  bool Monochrome() const { return monochrome_; }

  // The size the terminal must have, and whether a size is enough.
  static bool SizeIsEnough(int columns, int rows) { return columns >= Columns && rows >= Rows; }

  // ---------------- Platform ----------------
  uint16_t EquipmentList() override;

  void SetCursorPosition(uint8_t page, uint8_t row, uint8_t column) override;
  BiosCursor ReadCursor(uint8_t page) override;
  void SetCursorShape(uint8_t start, uint8_t end) override;
  VideoState ReadVideoState() override;
  DisplayCombination ReadDisplayCombination() override;
  uint16_t EgaInformation(uint16_t bx) override;
  uint16_t CharacterHeight() override { return 16; }
  void SelectBlink(bool blink) override;
  uint8_t TextRows() override { return Rows; }
  uint8_t* VideoMemory() override { return video_.data(); }
  uint8_t* WorkBuffer() override { return work_.data(); }
  void WaitRetrace() override {}

  Keystroke ReadKeystroke(bool enhanced) override;
  bool KeystrokeWaiting() override;
  void FlushTypeAhead() override;
  uint16_t ShiftFlags() override { return shiftFlags_; }
  void SetShiftFlags(uint16_t flags) override { shiftFlags_ = flags; }
  uint8_t ExtendedShiftState() override { return static_cast<uint8_t>(shiftFlags_ & 0xFF); }
  uint32_t TickCount() override;
  void WaitForInput(uint16_t milliseconds) override;

  bool MouseDriverInstalled() override { return mouseAvailable_; }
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

  void SetTerminationHandler(TerminationHandler handler) override { terminate_ = handler; }
  [[noreturn]] void Exit(int code) override;

  // For tests without a terminal: the mouse reports of the input are taken
  // as from a terminal with a mouse.
  void AssumeMouse() { mouseAvailable_ = true; }
  bool PointerShown() const { return pointerCounter_ == 0; }

 private:
  // Reads what the input holds, waiting up to `timeoutMs` (0: not at all)
  // for the first byte, and decodes it into events_.
  void ReadInput(int timeoutMs);
  // How Pump treats the mouse reports among the decoded events.
  enum class MouseReports {
    Hold,        // not applied: the keys before the first one move on
    OnePerWait,  // one change applied, then held until the program reads it
    PassOver,    // all applied at once: the program is not reading the mouse
  };
  // Moves decoded events on: keystrokes into the type-ahead buffer, mouse
  // reports into the mouse state as `reports` says, so that in a wait each
  // press is seen by the pass that follows it. A keystroke waits behind a
  // mouse change that the program has not read yet. True when anything
  // moved on.
  bool Pump(MouseReports reports);
  // Signals noted since the last poll: termination ends the program through
  // the registered handler, and its exit status becomes 128 + the signal's
  // number; a continue after a stop takes the terminal again; a resize,
  // and a continue, draw the whole screen.
  void HandleSignals();
  // Places the 80 x 25 screen in the middle of a larger terminal (at the
  // top-left corner of a smaller one). The program's cells, cursor and mouse
  // cells stay counted from the screen's own corner.
  void Centre();
  // Sends the cells and the cursor that changed since the last time.
  void Present();
  void DrawCell(int row, int column);
  short PairOf(int foreground, int background);
  void ApplyShift(uint16_t flags);
  uint64_t NowMs() const;

  int inputFd_;
  bool open_ = false;
  bool monochrome_ = false;
  int colours_ = 16;
  bool mouseAvailable_ = false;

  std::vector<uint8_t> video_;
  std::vector<uint8_t> work_;
  std::vector<uint8_t> shown_;  // the cells as the terminal shows them
  bool redrawAll_ = true;
  int originRow_ = 0;  // the terminal cell of the screen's top-left corner
  int originColumn_ = 0;
  bool shownBlink_ = true;
  std::vector<std::array<short, 2>> pairs_;  // colour pairs handed out, from pair 1

  uint8_t cursorRow_ = 0;
  uint8_t cursorColumn_ = 0;
  uint8_t cursorStart_ = 13;
  uint8_t cursorEnd_ = 14;
  bool blink_ = true;
  int shownCursorRow_ = -1;
  int shownCursorColumn_ = -1;
  int shownCursorVisible_ = -1;

  InputDecoder decoder_;
  std::deque<InputEvent> events_;
  std::deque<std::pair<Keystroke, uint16_t>> typeAhead_;
  bool mouseChangePending_ = false;
  // Looks for a keystroke since the program last read the mouse.
  int keyChecksSinceMouseRead_ = 0;
  bool inputClosed_ = false;
  uint64_t lastPollMs_ = 0;  // when the input was last looked at
  uint16_t shiftFlags_ = 0;

  int pointerCounter_ = -1;  // the driver's show counter: shown at 0
  uint16_t mouseX_ = 0;
  uint16_t mouseY_ = 0;
  uint16_t mouseButtons_ = 0;
  uint16_t minX_ = 0, maxX_ = Columns * 8 - 1, minY_ = 0, maxY_ = Rows * 8 - 1;
  std::array<MouseButtonData, 3> presses_{};
  std::array<MouseButtonData, 3> releases_{};

  int speakerFd_ = -1;  // the console that plays tones, or -1: the bell instead
  bool speakerSounding_ = false;

  uint64_t startMs_ = 0;       // monotonic clock at start
  uint64_t startOfDayMs_ = 0;  // local time of day at start
  TerminationHandler terminate_ = nullptr;
  int endingSignal_ = 0;  // the signal that is ending the program, 0 when none
};

}  // namespace tamsel
