#include "linux/input_decoder.h"

#include <algorithm>
#include <array>
#include <vector>

#include "system/cp437.h"
#include "system/scan_codes.h"

namespace tamsel {

namespace {

constexpr uint8_t Esc = 0x1B;
constexpr uint8_t ExtendedPad = 0xE0;  // the enhanced keyboard's separate cursor pad

// Scan codes of the US keyboard for the printable ASCII characters 20h to 7Eh.
constexpr std::array<uint8_t, 95> kPrintableScan = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //   ! " # $ % & '
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 0 - 7
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 8 9 : ; < = > ?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ A - G
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // H - O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // P - W
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // X Y Z [ \ ] ^ _
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // ` a - g
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // h - o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // p - w
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // x y z { | } ~
};

// Characters typed with Shift on the US keyboard (besides the capitals).
constexpr std::string_view kShifted = "~!@#$%^&*()_+{}|:\"<>?";

// Scan codes of F1 to F12, alone and with Shift, Ctrl or Alt.
struct FunctionScans {
  uint8_t plain, shift, ctrl, alt;
};
constexpr std::array<FunctionScans, 12> MakeFunctionScans() {
  std::array<FunctionScans, 12> table{};
  for (uint8_t i = 0; i < 10; ++i) {
    table[i] = {static_cast<uint8_t>(scan::F1 + i), static_cast<uint8_t>(scan::ShiftF1 + i),
                static_cast<uint8_t>(scan::CtrlF1 + i), static_cast<uint8_t>(scan::AltF1 + i)};
  }
  for (uint8_t i = 0; i < 2; ++i) {
    table[10 + i] = {static_cast<uint8_t>(scan::F11 + i), static_cast<uint8_t>(scan::ShiftF11 + i),
                     static_cast<uint8_t>(scan::CtrlF11 + i),
                     static_cast<uint8_t>(scan::AltF11 + i)};
  }
  return table;
}
constexpr std::array<FunctionScans, 12> kFunctionScan = MakeFunctionScans();
static_assert(kFunctionScan[4].ctrl == scan::CtrlF5 && kFunctionScan[11].ctrl == 0x8A);

// The shift bits of an xterm modifier parameter (1 + Shift 1 + Alt 2 + Ctrl 4 + Meta 8).
uint16_t FlagsOfModifier(int parameter) {
  if (parameter < 2) return 0;
  const int bits = parameter - 1;
  uint16_t flags = 0;
  if (bits & 1) flags |= shift::LeftShift;
  if (bits & (2 | 8)) flags |= shift::Alt;
  if (bits & 4) flags |= shift::Ctrl;
  return flags;
}

void PadKey(InputEvent& event, uint8_t scan, uint16_t flags) {
  event.kind = InputEvent::Kind::Key;
  event.key = {ExtendedPad, scan};
  event.flags = flags;
}

// Function key n (1 to 12) with the scan code of its strongest modifier,
// Alt before Ctrl before Shift.
void FunctionKey(InputEvent& event, int n, uint16_t flags) {
  const FunctionScans& scans = kFunctionScan[static_cast<size_t>(n - 1)];
  uint8_t scan = scans.plain;
  if (flags & shift::Alt) {
    scan = scans.alt;
  } else if (flags & shift::Ctrl) {
    scan = scans.ctrl;
  } else if (flags & shift::LeftShift) {
    scan = scans.shift;
  }
  event.kind = InputEvent::Kind::Key;
  event.key = {0, scan};
  event.flags = flags;
}

// The key of a letter final (CSI or SS3 A, B, C, D, H, F, P to S, Z).
bool LetterFinalKey(char final, uint16_t flags, InputEvent& event) {
  switch (final) {
    case 'A': PadKey(event, scan::Up, flags); return true;
    case 'B': PadKey(event, scan::Down, flags); return true;
    case 'C': PadKey(event, scan::Right, flags); return true;
    case 'D': PadKey(event, scan::Left, flags); return true;
    case 'H': PadKey(event, scan::Home, flags); return true;
    case 'F': PadKey(event, scan::End, flags); return true;
    case 'P': FunctionKey(event, 1, flags); return true;
    case 'Q': FunctionKey(event, 2, flags); return true;
    case 'R': FunctionKey(event, 3, flags); return true;
    case 'S': FunctionKey(event, 4, flags); return true;
    case 'Z':
      event.kind = InputEvent::Kind::Key;
      event.key = {0, 0x0F};
      event.flags = static_cast<uint16_t>(flags | shift::LeftShift);
      return true;
    default: return false;
  }
}

// The key of "CSI n ~" (VT220 style editing and function keys).
bool TildeKey(int n, uint16_t flags, InputEvent& event) {
  switch (n) {
    case 1: case 7: PadKey(event, scan::Home, flags); return true;
    case 2: PadKey(event, scan::Insert, flags); return true;
    case 3: PadKey(event, scan::Delete, flags); return true;
    case 4: case 8: PadKey(event, scan::End, flags); return true;
    case 5: PadKey(event, scan::PageUp, flags); return true;
    case 6: PadKey(event, scan::PageDown, flags); return true;
    default: break;
  }
  static constexpr std::array<int, 12> kFunctionNumbers = {11, 12, 13, 14, 15, 17,
                                                          18, 19, 20, 21, 23, 24};
  for (size_t i = 0; i < kFunctionNumbers.size(); ++i) {
    if (kFunctionNumbers[i] == n) {
      FunctionKey(event, static_cast<int>(i) + 1, flags);
      return true;
    }
  }
  return false;
}

// Numeric parameters of a CSI sequence ("1;5" gives 1 and 5); empty ones are 0.
std::vector<int> Parameters(std::string_view text) {
  std::vector<int> values(1, 0);
  for (char c : text) {
    if (c == ';' || c == ':') {
      values.push_back(0);
    } else if (c >= '0' && c <= '9') {
      if (values.back() < 100000) values.back() = values.back() * 10 + (c - '0');
    }
  }
  return values;
}

// Alt held with a key that sends one byte.
bool AltKeystroke(uint8_t byte, Keystroke& key, uint16_t& flags) {
  flags = shift::Alt;
  if (byte >= 'a' && byte <= 'z') {
    key = {0, kPrintableScan[byte - 0x20]};
    return true;
  }
  if (byte >= 'A' && byte <= 'Z') {
    key = {0, kPrintableScan[byte - 0x20]};
    flags |= shift::LeftShift;
    return true;
  }
  if (byte >= '1' && byte <= '9') {
    key = {0, static_cast<uint8_t>(scan::Alt1 + (byte - '1'))};
    return true;
  }
  switch (byte) {
    case '0': key = {0, scan::Alt0}; return true;
    case '-': key = {0, scan::AltMinus}; return true;
    case '=': key = {0, scan::AltEquals}; return true;
    case '[': case ']': case ';': case '\'': case '`': case '\\': case ',': case '.': case '/':
      key = {0, kPrintableScan[byte - 0x20]};
      return true;
    case 0x7F: case 0x08: key = {0, scan::Backspace}; return true;
    case 0x0D: key = {0, scan::Enter}; return true;
    case 0x09: key = {0, scan::AltTab}; return true;
    default: break;
  }
  if (byte >= 1 && byte <= 26) {
    // Ctrl and Alt with a letter: the letter's key with both held.
    key = {0, kPrintableScan[byte - 1 + 'a' - 0x20]};
    flags |= shift::Ctrl;
    return true;
  }
  uint16_t plainFlags = 0;
  if (!KeystrokeOfByte(byte, key, plainFlags)) return false;
  flags |= plainFlags;
  return true;
}

}  // namespace

bool KeystrokeOfByte(uint8_t byte, Keystroke& key, uint16_t& flags) {
  flags = 0;
  if (byte >= 0x20 && byte <= 0x7E) {
    key = {byte, kPrintableScan[byte - 0x20]};
    if ((byte >= 'A' && byte <= 'Z') || kShifted.find(static_cast<char>(byte)) != kShifted.npos) {
      flags = shift::LeftShift;
    }
    return true;
  }
  switch (byte) {
    case 0x08: case 0x7F: key = {8, scan::Backspace}; return true;   // Backspace
    case 0x09: key = {9, scan::Tab}; return true;              // Tab
    case 0x0D: key = {13, scan::Enter}; return true;             // Enter
    case 0x1B: key = {27, scan::Esc}; return true;             // Esc
    case 0x0A: key = {10, scan::J}; flags = shift::Ctrl; return true;  // Ctrl-Enter
    case 0x00: key = {0, scan::Digit2}; flags = shift::Ctrl; return true;   // Ctrl-@
    case 0x1C: key = {0x1C, scan::Backslash}; flags = shift::Ctrl; return true;
    case 0x1D: key = {0x1D, scan::RightBracket}; flags = shift::Ctrl; return true;
    case 0x1E: key = {0x1E, scan::Digit6}; flags = shift::Ctrl; return true;
    case 0x1F: key = {0x1F, scan::Minus}; flags = shift::Ctrl; return true;
    default: break;
  }
  if (byte >= 1 && byte <= 26) {
    key = {byte, kPrintableScan[byte - 1 + 'a' - 0x20]};
    flags = shift::Ctrl;
    return true;
  }
  return false;
}

void InputDecoder::Feed(std::string_view bytes, uint64_t nowMs) {
  if (bytes.empty()) return;
  pending_.append(bytes);
  lastByteMs_ = nowMs;
}

void InputDecoder::DiscardReceivedKeys() { discard_ = pending_.size(); }

int InputDecoder::MillisecondsToSettle(uint64_t nowMs) const {
  if (pending_.empty()) return -1;
  const uint64_t due = lastByteMs_ + EscapeTimeoutMs;
  return nowMs >= due ? 0 : static_cast<int>(due - nowMs);
}

bool InputDecoder::Next(InputEvent& event, uint64_t nowMs) {
  const bool settle = nowMs >= lastByteMs_ + EscapeTimeoutMs;
  while (!pending_.empty()) {
    size_t used = 0;
    event = InputEvent{};
    const Parse result = ParseOne(used, event, settle);
    if (result == Parse::Incomplete) return false;
    pending_.erase(0, used);
    // An event that began in bytes received before a discard.
    const bool discarded = discard_ > 0;
    discard_ = discard_ > used ? discard_ - used : 0;
    if (result == Parse::Done && !(discarded && event.kind == InputEvent::Kind::Key)) return true;
  }
  return false;
}

InputDecoder::Parse InputDecoder::ParseOne(size_t& used, InputEvent& event, bool settle) {
  const auto first = static_cast<uint8_t>(pending_[0]);
  if (first == Esc) return ParseEscape(used, event, settle);
  if (first >= 0x80) return ParseUtf8(used, event, settle);
  used = 1;
  event.kind = InputEvent::Kind::Key;
  return KeystrokeOfByte(first, event.key, event.flags) ? Parse::Done : Parse::Invalid;
}

InputDecoder::Parse InputDecoder::ParseEscape(size_t& used, InputEvent& event, bool settle) {
  if (pending_.size() == 1) {
    if (!settle) return Parse::Incomplete;
    used = 1;
    KeystrokeOfByte(Esc, event.key, event.flags);
    return Parse::Done;
  }
  const auto second = static_cast<uint8_t>(pending_[1]);
  if (second == '[' || second == 'O') {
    const Parse result = second == '[' ? ParseCsi(2, used, event) : ParseSs3(2, used, event);
    if (result != Parse::Incomplete || !settle) return result;
    if (pending_.size() > 2) {
      // A sequence that never finished: drop what came of it.
      used = pending_.size();
      return Parse::Invalid;
    }
    // Esc and nothing more than "[" or "O" in time: Alt with that key.
  }
  if (second == Esc) {
    // Esc pressed twice (or Alt-Esc): the first stands for Esc.
    used = 1;
    KeystrokeOfByte(Esc, event.key, event.flags);
    return Parse::Done;
  }
  used = 2;
  event.kind = InputEvent::Kind::Key;
  return AltKeystroke(second, event.key, event.flags) ? Parse::Done : Parse::Invalid;
}

InputDecoder::Parse InputDecoder::ParseCsi(size_t start, size_t& used, InputEvent& event) {
  size_t i = start;
  if (i >= pending_.size()) return Parse::Incomplete;
  if (pending_[i] == '[') return ParseConsoleFunctionKey(i + 1, used, event);
  const bool sgrMouse = pending_[i] == '<';
  if (sgrMouse) ++i;
  const size_t parametersStart = i;
  while (i < pending_.size()) {
    const auto c = static_cast<uint8_t>(pending_[i]);
    if (c >= 0x40 && c <= 0x7E) break;
    if (c < 0x20 || c > 0x3F) {
      // Not part of a control sequence: drop the introducer.
      used = i;
      return Parse::Invalid;
    }
    ++i;
  }
  if (i >= pending_.size()) return Parse::Incomplete;
  const char final = pending_[i];
  const std::string_view parameterText(pending_.data() + parametersStart, i - parametersStart);
  used = i + 1;
  const std::vector<int> p = Parameters(parameterText);
  if (sgrMouse) return ParseSgrMouse(p, final, event);
  if (final == 'M' && parameterText.empty()) return ParseX10Mouse(i + 1, used, event);
  return CsiKey(p, final, event) ? Parse::Done : Parse::Invalid;
}

// The Linux console's F1 to F5: ESC [ [ A to E.
InputDecoder::Parse InputDecoder::ParseConsoleFunctionKey(size_t at, size_t& used,
                                                          InputEvent& event) {
  if (at >= pending_.size()) return Parse::Incomplete;
  used = at + 1;
  const char c = pending_[at];
  if (c < 'A' || c > 'E') return Parse::Invalid;
  FunctionKey(event, c - 'A' + 1, 0);
  return Parse::Done;
}

void InputDecoder::MouseReport(InputEvent& event, uint16_t flags, int column, int row) const {
  event.kind = InputEvent::Kind::Mouse;
  event.flags = flags;
  event.buttons = buttons_;
  event.column = std::max(column, 1);
  event.row = std::max(row, 1);
}

// ESC [ < code ; column ; row M (press or motion) or m (release).
InputDecoder::Parse InputDecoder::ParseSgrMouse(const std::vector<int>& p, char final,
                                                InputEvent& event) {
  if (p.size() < 3 || (final != 'M' && final != 'm')) return Parse::Invalid;
  const int code = p[0];
  uint16_t flags = 0;
  if (code & 4) flags |= shift::LeftShift;
  if (code & 8) flags |= shift::Alt;
  if (code & 16) flags |= shift::Ctrl;
  if (code & (64 | 128)) return Parse::Invalid;  // wheel and extra buttons: nothing to report
  static constexpr std::array<uint16_t, 4> kButtonBit = {button::Left, button::Middle,
                                                         button::Right, 0};
  const uint16_t bit = kButtonBit[static_cast<size_t>(code & 3)];
  if (final == 'm') {
    buttons_ = static_cast<uint16_t>(buttons_ & ~bit);
    if (bit == 0) buttons_ = 0;
  } else if ((code & 32) == 0) {
    buttons_ = static_cast<uint16_t>(buttons_ | bit);
  }
  MouseReport(event, flags, p[1], p[2]);
  return Parse::Done;
}

// The old X10 mouse report, ESC [ M: three bytes follow, each offset by 32.
InputDecoder::Parse InputDecoder::ParseX10Mouse(size_t at, size_t& used, InputEvent& event) {
  if (at + 2 >= pending_.size()) return Parse::Incomplete;
  const int code = static_cast<uint8_t>(pending_[at]) - 32;
  used = at + 3;
  if (code & 64) return Parse::Invalid;
  static constexpr std::array<uint16_t, 3> kButtonBit = {button::Left, button::Middle,
                                                         button::Right};
  if ((code & 3) == 3) {
    buttons_ = 0;
  } else if ((code & 32) == 0) {
    buttons_ = static_cast<uint16_t>(buttons_ | kButtonBit[static_cast<size_t>(code & 3)]);
  }
  MouseReport(event,
              FlagsOfModifier(1 + ((code >> 2) & 1) + ((code >> 2) & 2) + ((code >> 2) & 4)),
              static_cast<uint8_t>(pending_[at + 1]) - 32,
              static_cast<uint8_t>(pending_[at + 2]) - 32);
  return Parse::Done;
}

// A key as a control sequence: ESC [ number ; modifier ~, or a letter final.
bool InputDecoder::CsiKey(const std::vector<int>& p, char final, InputEvent& event) {
  switch (final) {
    case '~': return TildeKey(p[0], FlagsOfModifier(p.size() > 1 ? p[1] : 0), event);
    // rxvt marks modified editing and function keys by the final byte.
    case '$': return TildeKey(p[0], shift::LeftShift, event);
    case '^': return TildeKey(p[0], shift::Ctrl, event);
    case '@': return TildeKey(p[0], shift::Ctrl | shift::LeftShift, event);
    default: return LetterFinalKey(final, FlagsOfModifier(p.size() > 1 ? p[1] : 0), event);
  }
}

InputDecoder::Parse InputDecoder::ParseSs3(size_t start, size_t& used, InputEvent& event) {
  size_t i = start;
  int modifier = 0;
  while (i < pending_.size() && pending_[i] >= '0' && pending_[i] <= '9') {
    // Any number of digits may come; past the real modifiers only its size matters.
    if (modifier < 100000) modifier = modifier * 10 + (pending_[i] - '0');
    ++i;
  }
  if (i >= pending_.size()) return Parse::Incomplete;
  const char final = pending_[i];
  used = i + 1;
  if (LetterFinalKey(final, FlagsOfModifier(modifier), event)) return Parse::Done;
  // The numeric keypad in application mode.
  static constexpr std::string_view kKeypad = "*+,-./0123456789";
  if (final == 'M') {
    KeystrokeOfByte('\r', event.key, event.flags);
    return Parse::Done;
  }
  if (final >= 'j' && final <= 'y') {
    const char c = kKeypad[static_cast<size_t>(final - 'j')];
    KeystrokeOfByte(static_cast<uint8_t>(c), event.key, event.flags);
    return Parse::Done;
  }
  return Parse::Invalid;
}

InputDecoder::Parse InputDecoder::ParseUtf8(size_t& used, InputEvent& event, bool settle) {
  const auto lead = static_cast<uint8_t>(pending_[0]);
  size_t length = 0;
  char32_t c = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    c = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    c = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    c = lead & 0x07;
  } else {
    used = 1;
    return Parse::Invalid;
  }
  for (size_t k = 1; k < length; ++k) {
    if (k >= pending_.size()) {
      // The rest of the character has not come; after the time-out it never will.
      if (!settle) return Parse::Incomplete;
      used = 1;
      return Parse::Invalid;
    }
    const auto next = static_cast<uint8_t>(pending_[k]);
    if ((next & 0xC0) != 0x80) {
      used = k;
      return Parse::Invalid;
    }
    c = (c << 6) | (next & 0x3F);
  }
  used = length;
  const int code = UnicodeToCp437(c);
  if (code <= 0) return Parse::Invalid;
  event.kind = InputEvent::Kind::Key;
  if (code < 0x80) return KeystrokeOfByte(static_cast<uint8_t>(code), event.key, event.flags)
                             ? Parse::Done
                             : Parse::Invalid;
  event.key = {static_cast<uint8_t>(code), 0};
  return Parse::Done;
}

}  // namespace tamsel
