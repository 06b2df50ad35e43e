// BIOS scan codes of the keys the tests type, as the keyboard delivers them
// with a keystroke.
#pragma once

#include <cstdint>

namespace tamsel {

inline constexpr uint8_t ScanEsc = 0x01;
inline constexpr uint8_t ScanTab = 0x0F;
inline constexpr uint8_t ScanY = 0x15;
inline constexpr uint8_t ScanO = 0x18;
inline constexpr uint8_t ScanEnter = 0x1C;
inline constexpr uint8_t ScanN = 0x31;
inline constexpr uint8_t ScanSpace = 0x39;
inline constexpr uint8_t ScanF1 = 0x3B;
inline constexpr uint8_t ScanF4 = 0x3E;
inline constexpr uint8_t ScanHome = 0x47;
inline constexpr uint8_t ScanUp = 0x48;
inline constexpr uint8_t ScanLeft = 0x4B;
inline constexpr uint8_t ScanRight = 0x4D;
inline constexpr uint8_t ScanEnd = 0x4F;
inline constexpr uint8_t ScanDown = 0x50;
inline constexpr uint8_t ScanCtrlF5 = 0x62;

}  // namespace tamsel
