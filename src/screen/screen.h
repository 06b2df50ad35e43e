// The screen model and direct writing: cell buffers of character and
// attribute bytes, the nine page slots, the output target and every text
// write. Positions are 1-based columns and rows, relative to the target's
// window when window mode is on.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "screen/window_record.h"

namespace tamsel {

// Passed as the attribute of a write: store characters only.
inline constexpr uint8_t KeepAttribute = 0;

// A screen-sized cell buffer with the cursor and window that were in force.
struct VirtualPage {
  uint8_t width = 0;
  uint8_t height = 0;
  uint8_t cursorColumn = 1;
  uint8_t cursorRow = 1;
  uint8_t cursorStart = 0;
  uint8_t cursorEnd = 0;
  uint8_t windowLeft = 1;
  uint8_t windowTop = 1;
  uint8_t windowRight = 1;
  uint8_t windowBottom = 1;
  bool absolute = false;  // true: positions count from the page's corner, no window
  uint8_t* cells = nullptr;     // page 0: the video memory, not owned
  std::vector<uint8_t> storage;  // the cell buffer of pages 1 to 8
};

inline constexpr int PageSlotCount = 9;

enum class TargetKind : uint8_t { Page, Window };

// The one cell buffer that all drawing currently goes to.
struct OutputTarget {
  uint8_t* cells = nullptr;
  uint8_t width = 0;
  uint8_t height = 0;
  uint8_t windowLeft = 1;  // absolute positions inside the target
  uint8_t windowTop = 1;
  uint8_t windowRight = 1;
  uint8_t windowBottom = 1;
  bool windowMode = true;
  TargetKind kind = TargetKind::Page;
  VirtualPage* page = nullptr;      // kind Page
  WindowRecord* window = nullptr;   // kind Window
  bool onScreen = false;
};

// Module state.
extern std::array<std::unique_ptr<VirtualPage>, PageSlotCount> PageSlots;
extern uint8_t CurrentPage;
extern OutputTarget Target;
extern bool SnowCheck;       // CGA: wait for retrace before writing to the screen
extern uint16_t ScreenError;  // 0, or 1001 and 1002 from the page allocation

void ScreenInit();

void SelectPage(uint8_t n);
void SelectScreen();
// Makes a window's cells the output target, its inner rectangle the window;
// onScreen when it is the topmost window, whose cursor is the screen's.
void SelectWindowTarget(WindowRecord& window, bool onScreen);
bool IsScreenPage();
void SetWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
void SetAbsolute(bool flag);
bool SwapAbsolute(bool flag);

// col 0 centres on the row, row 0 uses the middle row, attr 0 keeps attributes.
void WriteAt(uint8_t col, uint8_t row, uint8_t attr, std::string_view text);
void WriteCharsAt(uint8_t col, uint8_t row, std::string_view text);
// Places text as WriteAt does at a position of 1 or more, but stores every
// code as a character: CR and LF are drawn, not taken as line breaks. Frames
// and fills in a character of their caller's choice are drawn with it.
void WriteCellsAt(uint8_t col, uint8_t row, uint8_t attr, std::string_view text);
void WriteCentred(uint8_t row, uint8_t attr, std::string_view text);
void WriteOnMiddleRow(uint8_t col, uint8_t attr, std::string_view text);
void WriteBetween(uint8_t left, uint8_t right, uint8_t row, uint8_t attr, std::string_view text);
void WriteRightAligned(uint8_t right, uint8_t row, uint8_t attr, std::string_view text);
// Each "~" switches between normalAttr and highAttr and is not shown.
void WriteMarked(uint8_t col, uint8_t row, uint8_t highAttr, uint8_t normalAttr,
                 std::string_view text);
void WriteMarkedCentred(uint8_t row, uint8_t highAttr, uint8_t normalAttr, std::string_view text);
void ClearRow(uint8_t row, uint8_t attr);
void ReadCell(uint8_t col, uint8_t row, uint8_t& attr, uint8_t& ch);
uint8_t AttrAt(uint8_t col, uint8_t row);

// Shared by the screen operations: whether a buffer is the visible video
// memory, and the one retrace wait per operation on a snowy (CGA) display.
bool InVideoMemory(const uint8_t* cells);
void WaitRetraceFor(const uint8_t* cells);

}  // namespace tamsel
