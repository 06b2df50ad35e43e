// BIOS scan codes of the US keyboard: the second byte of a keystroke that
// the keyboard service delivers (platform.h), by the key that gives them.
#pragma once

#include <cstdint>

namespace tamsel::scan {

inline constexpr uint8_t Esc = 0x01;
inline constexpr uint8_t Digit2 = 0x03;
inline constexpr uint8_t Digit6 = 0x07;
inline constexpr uint8_t Minus = 0x0C;
inline constexpr uint8_t Backspace = 0x0E;
inline constexpr uint8_t Tab = 0x0F;
inline constexpr uint8_t Y = 0x15;
inline constexpr uint8_t O = 0x18;
inline constexpr uint8_t RightBracket = 0x1B;
inline constexpr uint8_t Enter = 0x1C;
inline constexpr uint8_t J = 0x24;
inline constexpr uint8_t Backslash = 0x2B;
inline constexpr uint8_t X = 0x2D;
inline constexpr uint8_t C = 0x2E;
inline constexpr uint8_t N = 0x31;
inline constexpr uint8_t Space = 0x39;

// F1 to F10 run on from F1, and so do their Shift, Ctrl and Alt forms; F11
// and F12 lie apart, each form two codes after the one before.
inline constexpr uint8_t F1 = 0x3B;
inline constexpr uint8_t F4 = 0x3E;
inline constexpr uint8_t ShiftF1 = 0x54;
inline constexpr uint8_t CtrlF1 = 0x5E;
inline constexpr uint8_t CtrlF5 = 0x62;
inline constexpr uint8_t AltF1 = 0x68;
inline constexpr uint8_t F11 = 0x85;
inline constexpr uint8_t ShiftF11 = 0x87;
inline constexpr uint8_t CtrlF11 = 0x89;
inline constexpr uint8_t AltF11 = 0x8B;

// The cursor pad.
inline constexpr uint8_t Home = 0x47;
inline constexpr uint8_t Up = 0x48;
inline constexpr uint8_t PageUp = 0x49;
inline constexpr uint8_t Left = 0x4B;
inline constexpr uint8_t Right = 0x4D;
inline constexpr uint8_t End = 0x4F;
inline constexpr uint8_t Down = 0x50;
inline constexpr uint8_t PageDown = 0x51;
inline constexpr uint8_t Insert = 0x52;
inline constexpr uint8_t Delete = 0x53;

// Alt with the top row: 1 to 9 run on from Alt1, then 0, minus and equals.
inline constexpr uint8_t Alt1 = 0x78;
inline constexpr uint8_t Alt0 = 0x81;
inline constexpr uint8_t AltMinus = 0x82;
inline constexpr uint8_t AltEquals = 0x83;
inline constexpr uint8_t AltTab = 0xA5;

}  // namespace tamsel::scan
