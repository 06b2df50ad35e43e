/*
 * Keeps the open windows as a singly linked list in stacking order: the first opened is at the
 * head and the topmost at the tail. Each record holds its own cell buffer, colours, title, move
 * bounds and cursor. OpenWindow appends a record; for the first window it also saves the screen to
 * the background page and points the composer at the list and that page. CloseWindow unlinks and
 * frees a record, then either recomposes over the remaining windows or, after the last one, puts
 * the saved screen back. Every lookup goes through FindWindow, where handle 0 stands for the
 * topmost window.
 */
#include "windows/window_stack.h"

#include <algorithm>
#include <limits>
#include <new>

#include "screen/boxes.h"
#include "screen/compose.h"
#include "screen/cursor.h"
#include "screen/pages.h"
#include "screen/scheme.h"
#include "screen/screen.h"
#include "screen/view.h"
#include "system/detection.h"
#include "system/platform.h"
#include "system/utilities.h"
#include "text/strings.h"
#include "windows/message_box.h"
#include "windows/move_window.h"

namespace tamsel {

// The head is the bottom window. New windows are appended at the tail, which TopWindow walks to.
WindowRecord* WindowList = nullptr;
// CloseWindow always sets this to the new top, whichever window was closed.
WindowRecord* CurrentWindow = nullptr;
uint16_t WindowError = 0;
uint8_t DefaultWindowFlags = WindowModeFlag;
// Copied into each new record as its move bounds. WindowsInit caps the maxima at 127 so they fit
// int8_t.
int8_t DefaultMinColumn = 1;
int8_t DefaultMinRow = 1;
int8_t DefaultMaxColumn = TextColumns;
int8_t DefaultMaxRow = 25;

namespace {

constexpr WindowHandle LargestHandle = std::numeric_limits<WindowHandle>::max();
// Room the frame of styles 1, 2, 4, 7 and 8 leaves for a title.
constexpr int TitleMargin = 10;

// An inner rectangle in window coordinates counted from 1: the area left inside the frame.
struct InnerRect {
  uint8_t left, top, right, bottom;
};

// The frame style decides the inset. at keeps an edge from going negative, so a Raised window 1
// column wide gets inner right 0 rather than -1; with inner left 3, its inner area is empty.
InnerRect InnerRectFor(BoxStyle style, uint8_t w, uint8_t h) {
  auto at = [](int value) { return static_cast<uint8_t>(std::max(value, 0)); };
  switch (style) {
    case box::Blank:
      return {1, 1, w, h};
    case box::TitleBar:
      return {2, 4, at(w - 1), h};
    case box::Raised:
    case box::Sunken:
      return {3, 2, at(w - 2), at(h - 1)};
    case box::Pattern:
      return {2, 5, at(w - 1), at(h - 1)};
    default:
      return {2, 2, at(w - 1), at(h - 1)};
  }
}

// A handle is one more than the largest in use. With 1, 2 and 3 open, closing 3 makes the next
// handle 3 again, while closing 2 instead gives 4. Once the largest possible handle is in use the
// result is 0 and OpenWindow fails, even while smaller handles are free.
WindowHandle NextHandle() {
  WindowHandle largest = 0;
  for (const WindowRecord* w = WindowList; w != nullptr; w = w->next) {
    largest = std::max(largest, w->handle);
  }
  return largest == LargestHandle ? 0 : static_cast<WindowHandle>(largest + 1);
}

bool IsTarget(const WindowRecord* window) {
  return Target.kind == TargetKind::Window && Target.window == window;
}

// The second argument says whether the window is the topmost one.
void FillTarget(WindowRecord& window) { SelectWindowTarget(window, &window == TopWindow()); }

void FreeAllWindows() {
  while (WindowList != nullptr) {
    WindowRecord* next = WindowList->next;
    delete WindowList;
    WindowList = next;
  }
}

}  // namespace

void WindowsInit() {
  // Records of an earlier start are forgotten; none may stay the target.
  if (Target.kind == TargetKind::Window) SelectScreen();
  FreeAllWindows();
  CurrentWindow = nullptr;
  WindowError = 0;
  DefaultWindowFlags = WindowModeFlag;
  DefaultMinColumn = 1;
  DefaultMinRow = 1;
  // A wider screen is capped to 127, the largest value int8_t can hold.
  DefaultMaxColumn = static_cast<int8_t>(std::min<int>(ScreenColumns, 127));
  DefaultMaxRow = static_cast<int8_t>(std::min<int>(ScreenRows, 127));
  // The message-box and move modules are reset as part of this start-up.
  MessageBoxInit();
  MoveWindowInit();
}

WindowHandle OpenWindow(int16_t x1, int16_t y1, int16_t x2, int16_t y2, BoxStyle style) {
  const int w = x2 - x1 + 1;
  const int h = y2 - y1 + 1;
  // The record holds 8-bit sizes and a signed 8-bit position.
  if (w < 1 || w > 255 || h < 1 || h > 255) return 0;
  if (x1 < std::numeric_limits<int8_t>::min() || x1 > std::numeric_limits<int8_t>::max() ||
      y1 < std::numeric_limits<int8_t>::min() || y1 > std::numeric_limits<int8_t>::max()) {
    return 0;
  }
  // Memory is checked before anything changes: two bytes per cell plus the record. A 40 by 10
  // window needs 800 bytes plus the record, measured against MaxAvailLessReserve.
  const int64_t needed = int64_t{w} * h * 2 + static_cast<int64_t>(sizeof(WindowRecord));
  if (needed > MaxAvailLessReserve()) return 0;
  const WindowHandle handle = NextHandle();
  if (handle == 0) return 0;

  // Each failure up to the list change returns 0 with nothing linked in; the record is deleted
  // before the list is touched.
  WindowRecord* window = new (std::nothrow) WindowRecord;
  if (window == nullptr) return 0;
  try {
    window->cells.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 2);
  } catch (const std::bad_alloc&) {
    delete window;
    return 0;
  }

  if (WindowList == nullptr) {
    // The first window saves the visible screen as the background that the composer draws windows
    // over. If that page cannot be had, the window is refused.
    SaveScreenToPage(BackgroundPage);
    VirtualPage* background = PageSlots[BackgroundPage].get();
    if (background == nullptr || background->cells == nullptr) {
      delete window;
      return 0;
    }
    WindowList = window;
    // The composer reads this same list and the saved page's cells. Composed is cleared because
    // the list has just changed.
    ComposeList = WindowList;
    ComposeBackground = background->cells;
    Composed = false;
  } else {
    // Later windows go on the tail, above all the others.
    TopWindow()->next = window;
  }

  window->next = nullptr;
  window->handle = handle;
  window->frameStyle = style;
  window->minColumn = DefaultMinColumn;
  window->minRow = DefaultMinRow;
  window->maxColumn = DefaultMaxColumn;
  window->maxRow = DefaultMaxRow;
  // Each slot takes the scheme entry of the same number.
  static_assert(scheme::FirstWindowColour == FirstColourSlot &&
                scheme::LastWindowColour == LastColourSlot);
  for (uint8_t slot = FirstColourSlot; slot <= LastColourSlot; ++slot) {
    window->colours[slot] = ColourScheme[slot];
  }
  window->flags = DefaultWindowFlags;
  window->title.clear();
  // Stays unpainted until ActivateWindow or PaintWindow fills it.
  window->painted = false;
  window->screenColumn = static_cast<int8_t>(x1);
  window->screenRow = static_cast<int8_t>(y1);
  window->width = static_cast<uint8_t>(w);
  window->height = static_cast<uint8_t>(h);
  const InnerRect inner = InnerRectFor(style, window->width, window->height);
  window->innerLeft = inner.left;
  window->innerTop = inner.top;
  window->innerRight = inner.right;
  window->innerBottom = inner.bottom;
  // A new window's cursor waits on its first inner cell, in the shape that
  // the cursor has now.
  uint8_t column = 1, row = 1, start = 0, end = 0;
  GetCursor(column, row, start, end);
  window->cursorColumn = 1;
  window->cursorRow = 1;
  window->cursorStart = start;
  window->cursorEnd = end;
  return handle;
}

void SetWindowControls(WindowHandle handle, uint8_t mode) {
  WindowRecord* window = FindWindow(handle);
  if (window == nullptr) return;
  // Only MovableControls has any effect, and it only sets the flag; no mode clears it.
  if (mode == MovableControls) window->flags = static_cast<uint8_t>(window->flags | WindowMovable);
}

void SetWindowColour(WindowHandle handle, uint8_t slot, uint8_t attr) {
  WindowRecord* window = FindWindow(handle);
  // Unknown handles and slots outside the colour range are ignored.
  if (window == nullptr || slot < FirstColourSlot || slot > LastColourSlot) return;
  window->colours[slot] = attr;
}

void SetWindowTitle(WindowHandle handle, std::string_view title) {
  WindowRecord* window = FindWindow(handle);
  if (window == nullptr) return;
  // A title longer than MaxTitleLength is cut to that length.
  window->title = std::string(title.substr(0, MaxTitleLength));
}

void ActivateWindow(WindowHandle handle) {
  WindowRecord* window = FindWindow(handle);
  if (window == nullptr) return;
  CurrentWindow = window;
  // A window is painted only the first time it is activated; later activations keep its contents.
  if (!window->painted) PaintWindow(window->handle);
}

void PaintWindow(WindowHandle handle) {
  WindowRecord* window = FindWindow(handle);
  if (window == nullptr) return;
  // Each cell is two bytes, with the attribute in the high byte and the character in the low byte.
  // The count fits 16 bits, since 255 × 255 is 65025.
  const uint16_t blank = static_cast<uint16_t>(window->colours[InteriorSlot] << 8 | ' ');
  FillCells(window->cells.data(), static_cast<uint16_t>(window->width * window->height), blank);
  DrawWindowFrame(window->handle);
  window->painted = true;
}

void DrawWindowFrame(WindowHandle handle) {
  WindowRecord* window = FindWindow(handle);
  if (window == nullptr) return;
  // The target is left on this window after return; only the absolute mode is put back at the end.
  TargetWindow(window->handle);
  const bool wasAbsolute = SwapAbsolute(true);
  const uint8_t w = window->width;
  const uint8_t h = window->height;
  const BoxStyle style = window->frameStyle;
  const auto& slot = window->colours;

  // The two 3D styles pass the same two colour slots in opposite order.
  if (style == box::Raised) {
    DrawFrame3D(1, 1, w, h, slot[Frame3DSlotB], slot[Frame3DSlotA], box::Raised);
  } else if (style == box::Sunken) {
    DrawFrame3D(1, 1, w, h, slot[Frame3DSlotA], slot[Frame3DSlotB], box::Sunken);
  } else {
    DrawFrame(1, 1, w, h, slot[FrameSlot], style);
  }

  // Top-row styles colour their whole first row with the title-row colour. The 3D styles clear the
  // same inner area that InnerRectFor gives them, but only when it is at least one cell: w = 5 and
  // h = 3 clear the single cell (3, 2).
  if (style == box::TopRow || style == box::OpenTop) {
    ClearArea(1, 1, w, 1, slot[TitleRowSlot]);
  } else if ((style == box::Raised || style == box::Sunken) && w > 4 && h > 2) {
    ClearArea(3, 2, static_cast<uint8_t>(w - 2), static_cast<uint8_t>(h - 1), slot[InteriorSlot]);
  }

  if (style != box::Blank && !window->title.empty()) {
    const uint8_t row = (style == box::TitleBar || style == box::Pattern) ? 2 : 1;
    if (style == box::TopRow || style == box::OpenTop) {
      // These styles write with KeepAttribute over the row that was just cleared in the title-row
      // colour.
      WriteCentred(row, KeepAttribute, window->title);
    } else if (style == box::TitleBar || style == box::Pattern) {
      WriteCentred(row, slot[TitleSlot], window->title);
    } else {
      std::string title = window->title;
      // With w = 30 the room is 20, so a title of 20 characters or more goes through FitText for
      // 20 columns. A window 10 or fewer wide gets room 0, and an empty fitted title is not
      // written.
      const int room = std::max(w - TitleMargin, 0);
      if (static_cast<int>(title.size()) >= room) {
        title = FitText('L', title, static_cast<uint8_t>(room));
      }
      if (!title.empty()) WriteCentred(row, slot[TitleSlot], title);
    }
  }
  SetAbsolute(wasAbsolute);
}

void CloseWindow(WindowHandle handle) {
  WindowRecord* window = FindWindow(handle);
  if (window == nullptr) return;
  // Read before the record is freed, since Target may point at it.
  const bool wasTarget = IsTarget(window);

  if (WindowList == window) {
    WindowList = window->next;
  } else {
    WindowRecord* before = WindowList;
    while (before->next != window) before = before->next;
    before->next = window->next;
  }
  delete window;
  // The composer must not keep pointing at a freed head.
  ComposeList = WindowList;

  if (WindowList == nullptr) {
    // With the last window gone, the saved screen is put back and its page released. The target
    // returns to the screen only if it was the closed window.
    RestorePage(BackgroundPage);
    FreePage(BackgroundPage);
    ComposeBackground = nullptr;
    if (wasTarget) SelectScreen();
    ComposeList = nullptr;
    CurrentWindow = nullptr;
    UpdateView();
    return;
  }

  WindowRecord* top = TopWindow();
  CurrentWindow = top;
  // If the closed window was the target, output moves to the new top.
  if (wasTarget) TargetWindow(top->handle);
  RefreshScreen();
  // The hardware cursor goes where the topmost window keeps its own. It is
  // placed through that window even when another one is the output target,
  // so that the target's record keeps its cursor.
  const OutputTarget saved = Target;
  FillTarget(*top);
  SetCursorPos(top->cursorColumn, top->cursorRow);
  // When the closed window was the target, the new top simply stays the target.
  if (!wasTarget) Target = saved;
}

void TargetWindow(WindowHandle handle) {
  WindowRecord* window = FindWindow(handle);
  if (window == nullptr) return;
  FillTarget(*window);
}

WindowRecord* FindWindow(WindowHandle handle) {
  // Handle 0 means the topmost window, which is nullptr when none is open.
  if (handle == 0) return TopWindow();
  for (WindowRecord* w = WindowList; w != nullptr; w = w->next) {
    if (w->handle == handle) return w;
  }
  return nullptr;
}

// The walk makes each lookup of the top linear in the number of open windows.
WindowRecord* TopWindow() {
  WindowRecord* w = WindowList;
  if (w == nullptr) return nullptr;
  while (w->next != nullptr) w = w->next;
  return w;
}

std::string WindowErrorText(uint16_t code) {
  // Every nonzero code gives the same text.
  return code == 0 ? std::string() : std::string("Internal Window error");
}

}  // namespace tamsel
