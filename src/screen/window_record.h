// The record of one window of the window stack. The window module owns every
// record and its cells; the screen module writes into a window's cells while
// it is the output target, keeps its cursor, and composes the visible screen
// from the list of records.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "system/platform.h"

namespace tamsel {

using WindowHandle = uint8_t;

// Bits of WindowRecord::flags.
inline constexpr uint8_t WindowMovable = 1u << 1;
inline constexpr uint8_t WindowModeFlag = 1u << 6;

struct WindowRecord {
  std::vector<uint8_t> cells;  // width x height cells, frame included
  uint8_t width = 0;
  uint8_t height = 0;
  int8_t screenColumn = 1;  // screen position of the top-left cell; may be 0 or negative
  int8_t screenRow = 1;
  WindowRecord* next = nullptr;  // the window above this one; null for the topmost
  uint8_t frameStyle = 0;
  uint8_t flags = WindowModeFlag;
  std::string title;
  std::array<uint8_t, 15> colours{};  // slots 4 to 14 are used
  WindowHandle handle = 0;
  // Inner rectangle, relative to the window's own top-left cell (1, 1).
  uint8_t innerLeft = 1;
  uint8_t innerTop = 1;
  uint8_t innerRight = 1;
  uint8_t innerBottom = 1;
  // The part of the screen a move must keep the window in touch with.
  int8_t minColumn = 1;
  int8_t minRow = 1;
  int8_t maxColumn = TextColumns;
  int8_t maxRow = 25;
  // The window's own text cursor.
  uint8_t cursorColumn = 1;
  uint8_t cursorRow = 1;
  uint8_t cursorStart = 0;
  uint8_t cursorEnd = 0;
  bool painted = false;

  bool WindowMode() const { return (flags & WindowModeFlag) != 0; }
};

}  // namespace tamsel
