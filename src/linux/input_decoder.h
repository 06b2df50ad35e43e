// Turns the bytes a terminal sends into BIOS keystrokes and mouse reports.
// The terminal is in raw mode: control keys arrive as their bytes, special
// keys as xterm escape sequences (CSI and SS3 forms, with the xterm modifier
// parameter), the mouse as SGR reports. A lone Esc is told from the start of
// a sequence by time: when nothing completes the sequence within
// EscapeTimeoutMs, what has arrived stands for itself (Esc, or Alt with the
// following key).
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "system/bios_model.h"
#include "system/platform.h"

namespace tamsel {

class InputDecoder {
 public:
  static constexpr uint32_t EscapeTimeoutMs = 30;

  // Adds bytes received at the time `nowMs` (any monotonic millisecond clock).
  void Feed(std::string_view bytes, uint64_t nowMs);
  // Takes the next complete event; an unfinished escape sequence is settled
  // once EscapeTimeoutMs have passed since its last byte.
  bool Next(InputEvent& event, uint64_t nowMs);
  // Milliseconds until an unfinished sequence is settled; -1 when none waits.
  int MillisecondsToSettle(uint64_t nowMs) const;
  // Forgets the keys of everything received so far, also of a sequence whose
  // last bytes are still to come; mouse reports among it still come out, so
  // that no press or release is lost.
  void DiscardReceivedKeys();
  // The buttons that the reports so far leave held.
  uint16_t Buttons() const { return buttons_; }

 private:
  enum class Parse { Done, Incomplete, Invalid };
  Parse ParseOne(size_t& used, InputEvent& event, bool settle);
  Parse ParseEscape(size_t& used, InputEvent& event, bool settle);
  Parse ParseCsi(size_t start, size_t& used, InputEvent& event);
  Parse ParseConsoleFunctionKey(size_t at, size_t& used, InputEvent& event);
  Parse ParseSgrMouse(const std::vector<int>& parameters, char final, InputEvent& event);
  Parse ParseX10Mouse(size_t at, size_t& used, InputEvent& event);
  static bool CsiKey(const std::vector<int>& parameters, char final, InputEvent& event);
  // Fills in a mouse report with the buttons held now; cells before the
  // first count as the first.
  void MouseReport(InputEvent& event, uint16_t flags, int column, int row) const;
  Parse ParseSs3(size_t start, size_t& used, InputEvent& event);
  Parse ParseUtf8(size_t& used, InputEvent& event, bool settle);

  std::string pending_;
  size_t discard_ = 0;  // leading bytes of pending_ whose keys are dropped
  uint64_t lastByteMs_ = 0;
  uint16_t buttons_ = 0;
};

// The keystroke (character byte and scan code) and shift bits of one byte
// typed without Alt; false for bytes that no key sends.
bool KeystrokeOfByte(uint8_t byte, Keystroke& key, uint16_t& flags);

}  // namespace tamsel
