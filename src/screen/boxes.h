// Boxes, lines and fills in the current output target.
#pragma once

#include <cstdint>

namespace tamsel {

using BoxStyle = uint8_t;

// The shadow attribute (light grey on black).
extern uint8_t ShadowAttr;
inline constexpr uint8_t DefaultShadowAttr = 0x07;

void DrawFrame(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t attr, BoxStyle style);
void DrawBox(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t attr, BoxStyle style);
void DrawFrame3D(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t fillAttr,
                 uint8_t edgeAttr, uint8_t lineStyle);
void DrawShadow(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void GrowForShadow(int16_t& x1, int16_t& y1, int16_t& x2, int16_t& y2);
// Enlarges the rectangle to every cell that DrawBox of the style writes when
// the rectangle is shorter than the style's fixed rows: the title bar's line
// (5), the first inner row of the three-dimensional styles (7, 8) and the
// pattern row (9). y2 grows, but not beyond the screen's last row. A
// rectangle whose bottom row lies above its top row is turned the right way
// up first: the frame draws both rows all the same.
void GrowForFrame(int16_t& x1, int16_t& y1, int16_t& x2, int16_t& y2, BoxStyle style);
// Recolours the rectangle, drawn whole or not at all.
void SetAreaAttr(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t attr);
void FillArea(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t attr, char ch);
void ClearArea(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t attr);

}  // namespace tamsel
