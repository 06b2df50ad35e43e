// Boxes, lines and fills in the current output target.
#pragma once

#include <cstdint>

namespace tamsel {

using BoxStyle = uint8_t;

// The box styles that DrawFrame knows; every style from 10 up draws the frame
// in the character whose code is the style.
namespace box {
inline constexpr BoxStyle Blank = 0;      // a frame of spaces
inline constexpr BoxStyle Single = 1;     // single lines
inline constexpr BoxStyle Double = 2;     // double lines
inline constexpr BoxStyle TopRow = 3;     // no frame: the top row of spaces only
inline constexpr BoxStyle SingleAlt = 4;  // drawn as Single
inline constexpr BoxStyle TitleBar = 5;   // a half-block top row and a line under the title row
inline constexpr BoxStyle OpenTop = 6;    // a top row of spaces, single sides and bottom
inline constexpr BoxStyle Raised = 7;     // three-dimensional, light top and left edges
inline constexpr BoxStyle Sunken = 8;     // three-dimensional, dark top and left edges
inline constexpr BoxStyle Pattern = 9;    // cleared, with a patterned fourth row
}  // namespace box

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
