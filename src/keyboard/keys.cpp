#include "keyboard/keys.h"

#include "keyboard/mouse.h"
#include "system/platform.h"

namespace tamsel {

KeyCode LastKey = 0;
uint8_t LastKeyColumn = 0;
uint8_t LastKeyRow = 0;
uint32_t LastKeyTime = 0;
uint8_t PendingScanCode = 0;
bool EnhancedKeyboard = false;
uint16_t DoubleClickTime = 350;
KeyHookProc KeyHook = NoKeyHook;
IdleHookProc IdleHook = NoIdleHook;

namespace {

// Character bytes that mark an extended keystroke.
constexpr uint8_t ExtendedMark = 0x00;
constexpr uint8_t EnhancedExtendedMark = 0xE0;
constexpr KeyCode ExtendedBase = 256;

// The cursor pad as the BIOS delivers it, and what the modifiers add.
constexpr KeyCode CursorPadFirst = 327;
constexpr KeyCode CursorPadLast = 339;
constexpr KeyCode InsertKey = 338;
constexpr KeyCode DeleteKey = 339;
constexpr KeyCode AltPadOffset = 80;
constexpr KeyCode ShiftPadOffset = 100;
constexpr KeyCode CtrlPadOffset = 120;

// Mouse codes: a base per button, plus one modifier.
constexpr KeyCode AltMouseOffset = 1;
constexpr KeyCode CtrlMouseOffset = 2;
constexpr KeyCode ShiftMouseOffset = 3;

// Milliseconds in one BIOS tick, as the double-click interval counts them.
constexpr uint16_t MsPerTickWhole = 55;
constexpr double TicksPerSecond = 18.2;
// BIOS ticks in a day: the count restarts from 0 at midnight.
constexpr uint32_t TicksPerDay = 0x1800B0;

// One pass of a wait sleeps at most this long when nothing has arrived.
constexpr uint16_t WaitPassMs = 10;

// Ticks from `then` to `now`, across midnight when the count restarted.
uint32_t TicksSince(uint32_t then, uint32_t now) {
  if (now >= then) return now - then;
  return now + (TicksPerDay - then % TicksPerDay);
}

// Set while the raw read holds back the scan code of an extended keystroke.
// Kept apart from PendingScanCode because a scan code of 0 (the character
// 224 typed on the keypad arrives as 0xE0 with scan code 0) must still be
// handed out on the second step instead of reading another keystroke.
bool scanCodeHeld = false;

// The two-step raw read: an extended keystroke gives 0 first and its scan
// code on the next call; an ordinary one gives its character byte.
uint8_t RawRead() {
  if (scanCodeHeld) {
    const uint8_t scan = PendingScanCode;
    PendingScanCode = 0;
    scanCodeHeld = false;
    return scan;
  }
  const Keystroke key = Sys().ReadKeystroke(EnhancedKeyboard);
  if (key.character == ExtendedMark || key.character == EnhancedExtendedMark) {
    PendingScanCode = key.scanCode;
    scanCodeHeld = true;
    return 0;
  }
  return key.character;
}

// Reads the waiting keystroke into a key code, cursor-pad modifiers applied.
KeyCode ReadKeystrokeCode() {
  const uint8_t first = RawRead();
  if (first != 0) return first;
  KeyCode code = static_cast<KeyCode>(ExtendedBase + RawRead());
  if (code >= CursorPadFirst && code <= CursorPadLast) {
    if (AltDown()) {
      code = static_cast<KeyCode>(code + AltPadOffset);
    } else if (ShiftDown() && EnhancedKeyboard) {
      if (code == InsertKey) {
        code = KeyShiftIns;
      } else if (code == DeleteKey) {
        code = KeyShiftDel;
      } else {
        code = static_cast<KeyCode>(code + ShiftPadOffset);
      }
    } else if (CtrlDown()) {
      code = static_cast<KeyCode>(code + CtrlPadOffset);
    }
  }
  return code;
}

// The mouse code of the buttons held now, 0 when none is held.
KeyCode MouseCandidate(bool left, bool middle, bool right) {
  KeyCode code = 0;
  if (left) {
    code = MouseLeftKey;
  } else if (right) {
    code = MouseRightKey;
  } else if (middle) {
    code = MouseMiddleKey;
  } else {
    return 0;
  }
  if (AltDown()) {
    code = static_cast<KeyCode>(code + AltMouseOffset);
  } else if (CtrlDown()) {
    code = static_cast<KeyCode>(code + CtrlMouseOffset);
  } else if (ShiftDown()) {
    code = static_cast<KeyCode>(code + ShiftMouseOffset);
  }
  return code;
}

bool SameShiftState() {
  return uint16_t{Sys().ExtendedShiftState()} == Sys().ShiftFlags();
}

bool DetectEnhancedKeyboard() {
  if (!SameShiftState()) return false;
  const uint16_t flags = Sys().ShiftFlags();
  Sys().SetShiftFlags(flags ^ shift::NumLock);
  const bool enhanced = SameShiftState();
  Sys().SetShiftFlags(flags);
  return enhanced;
}

}  // namespace

void NoKeyHook(KeyCode& /*key*/, uint8_t& /*column*/, uint8_t& /*row*/) {}

void NoIdleHook() {}

void KeysInit() {
  LastKey = 0;
  LastKeyColumn = 0;
  LastKeyRow = 0;
  LastKeyTime = 0;
  PendingScanCode = 0;
  scanCodeHeld = false;
  EnhancedKeyboard = DetectEnhancedKeyboard();
  DoubleClickTime = 350;
  IdleHook = NoIdleHook;
  KeyHook = NoKeyHook;
}

void SetKeyHook(KeyHookProc hook) { KeyHook = hook != nullptr ? hook : NoKeyHook; }

void SetIdleHook(IdleHookProc hook) { IdleHook = hook != nullptr ? hook : NoIdleHook; }

void GetKey() {
  uint8_t column = LastKeyColumn;
  uint8_t row = LastKeyRow;
  KeyCode mouseCode = 0;
  for (;;) {
    IdleHook();
    mouseCode = 0;
    if (MousePresent) {
      bool left = false, middle = false, right = false;
      ReadMouse(left, middle, right, column, row);
      mouseCode = MouseCandidate(left, middle, right);
      if (mouseCode != 0 && column == LastKeyColumn && row == LastKeyRow &&
          mouseCode == LastKey &&
          TicksSince(LastKeyTime, ReadTicks()) <= DoubleClickTime / MsPerTickWhole) {
        mouseCode = static_cast<KeyCode>(mouseCode + DoubleClickOffset);
      }
    }
    if (mouseCode != 0 || KeyWaiting()) break;
    Sys().WaitForInput(WaitPassMs);
  }
  const KeyCode code = mouseCode != 0 ? mouseCode : ReadKeystrokeCode();
  LastKeyTime = ReadTicks();
  LastKey = code;
  LastKeyColumn = column;
  LastKeyRow = row;
  KeyHook(LastKey, LastKeyColumn, LastKeyRow);
}

bool WaitKey(int32_t timeout) {
  // Elapsed ticks are summed pass by pass so that a wait across midnight,
  // when the count starts again from 0, neither ends early nor hangs.
  uint32_t previous = ReadTicks();
  uint32_t elapsed = 0;
  bool input = false;
  for (;;) {
    IdleHook();
    bool left = false, middle = false, right = false;
    uint8_t column = 0, row = 0;
    ReadMouse(left, middle, right, column, row);
    input = left || middle || right || KeyWaiting();
    if (input) break;
    if (timeout != 0) {
      const uint32_t now = ReadTicks();
      if (now >= previous) elapsed += now - previous;
      previous = now;
      const double milliseconds = elapsed / TicksPerSecond * 1000.0;
      if (milliseconds > timeout) break;
    }
    Sys().WaitForInput(WaitPassMs);
  }
  if (input) {
    GetKey();
  } else {
    LastKey = 0;
  }
  return input;
}

bool KeyWaiting() { return Sys().KeystrokeWaiting(); }

void FlushKeys() { Sys().FlushTypeAhead(); }

bool AltDown() { return (Sys().ShiftFlags() & shift::Alt) != 0; }

bool CtrlDown() { return (Sys().ShiftFlags() & shift::Ctrl) != 0; }

bool ShiftDown() { return (Sys().ShiftFlags() & (shift::RightShift | shift::LeftShift)) != 0; }

uint32_t ReadTicks() { return Sys().TickCount(); }

}  // namespace tamsel
