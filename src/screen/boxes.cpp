#include "screen/boxes.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "keyboard/mouse.h"
#include "screen/scheme.h"
#include "screen/screen.h"
#include "system/detection.h"
#include "text/strings.h"

namespace tamsel {

uint8_t ShadowAttr = DefaultShadowAttr;

namespace {

// Frame characters in the order left side, top-left, top edge, top-right,
// right side, bottom-left, bottom edge, bottom-right (code page 437).
struct BoxSet {
  char left, topLeft, top, topRight, right, bottomLeft, bottom, bottomRight;
};

constexpr BoxSet BlankSet{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
constexpr BoxSet SingleSet{'\xB3', '\xDA', '\xC4', '\xBF', '\xB3', '\xC0', '\xC4', '\xD9'};
constexpr BoxSet DoubleSet{'\xBA', '\xC9', '\xCD', '\xBB', '\xBA', '\xC8', '\xCD', '\xBC'};

// Three-dimensional frame characters: top-left, horizontal, top-right,
// vertical, bottom-right, bottom-left.
struct Frame3DSet {
  char topLeft, horizontal, topRight, vertical, bottomRight, bottomLeft;
};

constexpr Frame3DSet Single3D{'\xDA', '\xC4', '\xBF', '\xB3', '\xD9', '\xC0'};
constexpr Frame3DSet Double3D{'\xC9', '\xCD', '\xBB', '\xBA', '\xBC', '\xC8'};

constexpr char UpperHalfBlock = '\xDF';
// Rows below the top row of the box: the title bar's line (style 5), the
// first inner row of the three-dimensional styles (7 and 8), the pattern
// row (style 9). Drawn even when the rectangle ends above them.
constexpr int TitleLineBelowTop = 2;
constexpr int InnerRowBelowTop = 1;
constexpr int PatternBelowTop = 3;
constexpr char SingleHorizontal = '\xC4';
constexpr char PatternOddChar = '(';
constexpr uint8_t PatternOddAttr = 0x0F;
constexpr uint8_t White = 15;
constexpr uint8_t Black = 0;

// Writes at a computed position; positions outside 1 to 255 are not written
// (a column of 0 would centre a piece of frame on its own). Every code is a
// character here, so that frames and fills in CR or LF stay in place.
void Put(int col, int row, uint8_t attr, std::string_view text) {
  if (col < 1 || col > 255 || row < 1 || row > 255) return;
  WriteCellsAt(static_cast<uint8_t>(col), static_cast<uint8_t>(row), attr, text);
}

void PutChars(int col, int row, std::string_view text) { Put(col, row, KeepAttribute, text); }

void PutChar(int col, int row, uint8_t attr, char c) { Put(col, row, attr, std::string_view(&c, 1)); }

void FillRect(int x1, int y1, int x2, int y2, uint8_t attr, char ch) {
  if (y2 < y1 || x2 < x1) return;
  const CharRun line(x2 - x1 + 1, ch);
  for (int row = y1; row <= y2; ++row) Put(x1, row, attr, line.View());
}

// The sides and the bottom row of a frame in a box set.
void DrawSidesAndBottom(int x1, int y1, int x2, int y2, uint8_t attr, const BoxSet& set) {
  for (int row = y1 + 1; row <= y2 - 1; ++row) {
    PutChar(x1, row, attr, set.left);
    PutChar(x2, row, attr, set.right);
  }
  PutChar(x1, y2, attr, set.bottomLeft);
  Put(x1 + 1, y2, attr, CharRun(x2 - x1 - 1, set.bottom).View());
  PutChar(x2, y2, attr, set.bottomRight);
}

void DrawSetFrame(int x1, int y1, int x2, int y2, uint8_t attr, const BoxSet& set) {
  PutChar(x1, y1, attr, set.topLeft);
  Put(x1 + 1, y1, attr, CharRun(x2 - x1 - 1, set.top).View());
  PutChar(x2, y1, attr, set.topRight);
  DrawSidesAndBottom(x1, y1, x2, y2, attr, set);
}

// Style 9: odd columns "(" in bright white on black, even columns a line on
// the box's background.
void DrawPatternRow(int x1, int x2, int row, uint8_t attr) {
  const uint8_t lineAttr = MakeAttr(Black, attr);
  for (int col = x1; col <= x2; ++col) {
    if (col % 2 == 1) {
      PutChar(col, row, PatternOddAttr, PatternOddChar);
    } else {
      PutChar(col, row, lineAttr, SingleHorizontal);
    }
  }
}

void SetAreaAttrRect(int x1, int y1, int x2, int y2, uint8_t attr) {
  const PointerHidden pointer;

  int left = 1, top = 1, bottom = Target.height;
  if (Target.windowMode) {
    left = Target.windowLeft;
    top = Target.windowTop;
    bottom = Target.windowBottom;
  }
  const int firstColumn = left + x1 - 1;
  const int firstRow = top + y1 - 1;
  const int lastColumn = firstColumn + x2 - x1;
  const int lastRow = firstRow + y2 - y1;
  // Drawn whole or not at all: the rectangle may reach right of the window
  // up to the target's width, but not below the window's bottom row.
  if (Target.cells != nullptr && x2 >= x1 && y2 >= y1 && firstColumn >= 1 && firstRow >= 1 &&
      lastColumn <= Target.width && lastRow <= bottom && lastRow <= Target.height) {
    WaitRetraceFor(Target.cells);
    const size_t stride = static_cast<size_t>(Target.width) * 2;
    for (int row = firstRow; row <= lastRow; ++row) {
      uint8_t* cell = Target.cells + static_cast<size_t>(row - 1) * stride +
                      static_cast<size_t>(firstColumn - 1) * 2;
      for (int col = firstColumn; col <= lastColumn; ++col, cell += 2) cell[1] = attr;
    }
  }
}

}  // namespace

void DrawFrame(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t attr, BoxStyle style) {
  switch (style) {
    case box::Blank:
      DrawSetFrame(x1, y1, x2, y2, attr, BlankSet);
      break;
    case box::Single:
    case box::SingleAlt:
      DrawSetFrame(x1, y1, x2, y2, attr, SingleSet);
      break;
    case box::Double:
      DrawSetFrame(x1, y1, x2, y2, attr, DoubleSet);
      break;
    case box::TopRow:
      FillRect(x1, y1, x2, y1, attr, ' ');
      break;
    case box::TitleBar:
      ClearArea(x1, y1, x2, y2, attr);
      FillRect(x1, y1, x2, y1, attr, UpperHalfBlock);
      FillRect(x1, y1 + TitleLineBelowTop, x2, y1 + TitleLineBelowTop, attr, SingleHorizontal);
      break;
    case box::OpenTop:
      FillRect(x1, y1, x2, y1, attr, ' ');
      DrawSidesAndBottom(x1, y1, x2, y2, attr, SingleSet);
      break;
    case box::Raised:
      DrawFrame3D(x1, y1, x2, y2, MakeAttr(White, attr), MakeAttr(Black, attr), box::Single);
      break;
    case box::Sunken:
      DrawFrame3D(x1, y1, x2, y2, MakeAttr(Black, attr), MakeAttr(White, attr), box::Single);
      break;
    case box::Pattern:
      ClearArea(x1, y1, x2, y2, attr);
      DrawPatternRow(x1, x2, y1 + PatternBelowTop, attr);
      break;
    default: {
      const char c = static_cast<char>(style);
      FillRect(x1, y1, x2, y1, attr, c);
      FillRect(x1, y2, x2, y2, attr, c);
      for (int row = y1 + 1; row <= y2 - 1; ++row) {
        PutChar(x1, row, attr, c);
        PutChar(x2, row, attr, c);
      }
      break;
    }
  }
}

void DrawBox(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t attr, BoxStyle style) {
  DrawFrame(x1, y1, x2, y2, attr, style);
  switch (style) {
    case box::TopRow:
      FillRect(x1, y1 + 1, x2, y2, attr, ' ');
      break;
    case box::TitleBar:
      FillRect(x1, y1 + 1, x2, y1 + 1, attr, ' ');
      FillRect(x1, y1 + 3, x2, y2, attr, ' ');
      break;
    case box::Raised:
    case box::Sunken:
      // Only the first inner row between the edges takes attr; the rest of
      // the interior keeps the frame's fill.
      FillRect(x1 + 2, y1 + InnerRowBelowTop, x2 - 2, y1 + InnerRowBelowTop, attr, ' ');
      break;
    case box::Pattern:
      break;
    default:
      FillRect(x1 + 1, y1 + 1, x2 - 1, y2 - 1, attr, ' ');
      break;
  }
}

void DrawFrame3D(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t fillAttr,
                 uint8_t edgeAttr, uint8_t lineStyle) {
  ClearArea(x1, y1, x2, y2, fillAttr);
  if (x2 - x1 <= 4 || y2 - y1 <= 1) return;
  const Frame3DSet& set = lineStyle == box::Double ? Double3D : Single3D;
  const CharRun line(x2 - x1 - 3, set.horizontal);
  const std::string_view vertical(&set.vertical, 1);

  // The light edges (top and left) are characters only and keep fillAttr.
  PutChars(x1 + 1, y1, std::string_view(&set.topLeft, 1));
  PutChars(x1 + 2, y1, line.View());
  PutChars(x1 + 1, y2, std::string_view(&set.bottomLeft, 1));
  PutChar(x2 - 1, y1, edgeAttr, set.topRight);
  for (int row = y1 + 1; row <= y2 - 1; ++row) {
    PutChars(x1 + 1, row, vertical);
    PutChar(x2 - 1, row, edgeAttr, set.vertical);
  }
  PutChar(x2 - 1, y2, edgeAttr, set.bottomRight);
  Put(x1 + 2, y2, edgeAttr, line.View());
}

void DrawShadow(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  SetAreaAttrRect(x2 + 1, y1 + 1, x2 + 2, y2 + 1, ShadowAttr);
  SetAreaAttrRect(x1 + 2, y2 + 1, x2, y2 + 1, ShadowAttr);
}

void GrowForShadow(int16_t& /*x1*/, int16_t& /*y1*/, int16_t& x2, int16_t& y2) {
  x2 = static_cast<int16_t>(std::min(x2 + 2, int{ScreenColumns}));
  y2 = static_cast<int16_t>(std::min(y2 + 1, int{ScreenRows}));
}

void GrowForFrame(int16_t& /*x1*/, int16_t& y1, int16_t& /*x2*/, int16_t& y2, BoxStyle style) {
  int below = 0;
  if (style == box::TitleBar) below = TitleLineBelowTop;
  if (style == box::Raised || style == box::Sunken) below = InnerRowBelowTop;
  if (style == box::Pattern) below = PatternBelowTop;
  const int lowest = std::min(y1 + below, int{ScreenRows});
  // A frame draws its top row on y1 and its bottom row on y2 even when y2
  // lies above y1 (an empty menu without a frame has no rows at all).
  if (y2 < y1) std::swap(y1, y2);
  y2 = static_cast<int16_t>(std::max(int{y2}, lowest));
}

void SetAreaAttr(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t attr) {
  SetAreaAttrRect(x1, y1, x2, y2, attr);
}

void FillArea(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t attr, char ch) {
  FillRect(x1, y1, x2, y2, attr, ch);
}

void ClearArea(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t attr) {
  FillRect(x1, y1, x2, y2, attr, ' ');
}

}  // namespace tamsel
