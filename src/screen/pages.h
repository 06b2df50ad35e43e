// Saved pages of the screen and block copies between cell buffers.
#pragma once

#include <cstdint>
#include <string>

namespace tamsel {

inline constexpr uint16_t ErrorNoPageRecord = 1001;
inline constexpr uint16_t ErrorNoPageCells = 1002;

void CreatePage(uint8_t n, uint8_t width, uint8_t height);
void SaveScreenToPage(uint8_t n);
void RestorePage(uint8_t n);
void FreePage(uint8_t n);
// Rectangles of the current target, absolute positions; dest and src hold
// (x2 - x1 + 1) x (y2 - y1 + 1) cells row after row.
void SaveArea(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t* dest);
void RestoreArea(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, const uint8_t* src);
void CopyAreaOut(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t width,
                 const uint8_t* src, uint8_t* dest);
void CopyArea(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t srcWidth,
              const uint8_t* src, uint8_t dx, uint8_t dy, uint8_t dstWidth, uint8_t* dst);
// count copies of the cell (character in the low byte, attribute in the high).
void FillCells(uint8_t* buffer, uint16_t count, uint16_t cell);
std::string ScreenErrorText(uint16_t code);

}  // namespace tamsel
