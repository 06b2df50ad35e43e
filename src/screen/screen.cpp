#include "screen/screen.h"

#include <algorithm>
#include <cstring>

#include "keyboard/mouse.h"
#include "screen/boxes.h"
#include "screen/compose.h"
#include "screen/pages.h"
#include "screen/view.h"
#include "system/detection.h"
#include "system/platform.h"
#include "text/strings.h"

namespace tamsel {

std::array<std::unique_ptr<VirtualPage>, PageSlotCount> PageSlots;
uint8_t CurrentPage = 0;
OutputTarget Target;
bool SnowCheck = false;
uint16_t ScreenError = 0;

namespace {

// Texts are short strings: anything past 255 characters is not part of them.
constexpr size_t MaxTextLength = 255;
// Positions from this value on are never written.
constexpr int FirstInvalidPosition = 128;
constexpr uint8_t PageRecordRows = 25;

constexpr char Space = ' ';
constexpr char CarriageReturn = '\r';
constexpr char LineFeed = '\n';

constexpr std::string_view EightySpaces =
    "                                                                                ";
static_assert(EightySpaces.size() == 80);

std::string_view ShortText(std::string_view text) {
  return text.substr(0, std::min(text.size(), MaxTextLength));
}

struct Rect {
  int left;
  int top;
  int right;
  int bottom;
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
};

// The window that positions count from: the target's window in window mode,
// else the whole target.
Rect ActiveWindow() {
  if (Target.windowMode) {
    return {Target.windowLeft, Target.windowTop, Target.windowRight, Target.windowBottom};
  }
  return {1, 1, Target.width, Target.height};
}

// The window lies inside the target's buffer and is not empty.
bool WindowUsable(const Rect& w) {
  return Target.cells != nullptr && w.left >= 1 && w.top >= 1 && w.right >= w.left &&
         w.bottom >= w.top && w.right <= Target.width && w.bottom <= Target.height;
}

uint8_t* CellAt(int column, int row) {
  const size_t index = static_cast<size_t>(row - 1) * Target.width + static_cast<size_t>(column - 1);
  return Target.cells + index * 2;
}

uint8_t ClampPosition(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

// Keeps the mouse pointer off cells of the visible screen while they are
// rewritten or read: hidden for the lifetime of the guard when it lies in the
// rectangle (absolute screen positions).
class MouseGuard {
 public:
  MouseGuard(int left, int top, int right, int bottom) {
    if (!MouseVisible || !IsScreenPage() || Target.kind != TargetKind::Page) return;
    if (MouseInArea(ClampPosition(left), ClampPosition(top), ClampPosition(right),
                    ClampPosition(bottom))) {
      ShowMouse(false);
      hidden_ = true;
    }
  }
  ~MouseGuard() {
    if (hidden_) ShowMouse(true);
  }
  MouseGuard(const MouseGuard&) = delete;
  MouseGuard& operator=(const MouseGuard&) = delete;

 private:
  bool hidden_ = false;
};

void StoreRun(uint8_t* cell, const char* text, int count, bool withAttr, uint8_t attr) {
  if (withAttr) {
    for (int i = 0; i < count; ++i) {
      cell[2 * i] = static_cast<uint8_t>(text[i]);
      cell[2 * i + 1] = attr;
    }
  } else {
    for (int i = 0; i < count; ++i) cell[2 * i] = static_cast<uint8_t>(text[i]);
  }
}

void StoreSpaces(uint8_t* cell, int count, bool withAttr, uint8_t attr) {
  if (withAttr) {
    for (int i = 0; i < count; ++i) {
      cell[2 * i] = Space;
      cell[2 * i + 1] = attr;
    }
  } else {
    for (int i = 0; i < count; ++i) cell[2 * i] = Space;
  }
}

// Moves every row of the window but the first one row up (window columns
// only) and blanks the characters of the bottom row, keeping its attributes.
void ScrollWindowUp(const Rect& w) {
  const size_t rowBytes = static_cast<size_t>(w.Width()) * 2;
  for (int row = w.top; row < w.bottom; ++row) {
    std::memcpy(CellAt(w.left, row), CellAt(w.left, row + 1), rowBytes);
  }
  StoreSpaces(CellAt(w.left, w.bottom), w.Width(), false, 0);
}

bool IsLineBreak(char c) { return c == CarriageReturn || c == LineFeed; }

// The position of the first line break from `from` on; the text's length
// when there is none (or when line breaks are not taken as such).
size_t FindBreak(std::string_view text, size_t from, bool lineBreaks) {
  if (!lineBreaks) return text.size();
  for (size_t i = from; i < text.size(); ++i) {
    if (IsLineBreak(text[i])) return i;
  }
  return text.size();
}

// Places text at (col, row) of the active window, with the attribute or
// characters only. Line breaks (when taken as such) blank the rest of the row
// and go on in the next row, scrolling at the bottom; a full row drops the
// rest of the text.
void PlaceText(uint8_t col, uint8_t row, std::string_view text, bool withAttr, uint8_t attr,
               bool lineBreaks = true) {
  if (col == 0 || row == 0 || col >= FirstInvalidPosition || row >= FirstInvalidPosition) return;
  const Rect w = ActiveWindow();
  if (!WindowUsable(w) || row > w.Height() || col > w.Width()) return;
  if (text.empty()) return;

  int column = w.left + col - 1;
  int line = w.top + row - 1;

  // A text with line breaks may blank and scroll the whole window; any other
  // text stays on its row.
  size_t nextBreak = FindBreak(text, 0, lineBreaks);
  Rect touched{column, line, column + static_cast<int>(text.size()), line};
  if (nextBreak < text.size()) touched = w;
  const MouseGuard guard(touched.left, touched.top, touched.right, touched.bottom);
  WaitRetraceFor(Target.cells);

  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (lineBreaks && IsLineBreak(c)) {
      StoreSpaces(CellAt(column, line), w.right - column + 1, withAttr, attr);
      ++i;
      if (i < text.size() && IsLineBreak(text[i]) && text[i] != c) ++i;  // CR LF or LF CR
      if (i >= text.size()) return;
      if (line == w.bottom) {
        ScrollWindowUp(w);
      } else {
        ++line;
      }
      column = w.left;
      continue;
    }
    if (nextBreak < i) nextBreak = FindBreak(text, i, lineBreaks);
    const size_t end = nextBreak;
    const int run = static_cast<int>(end - i);
    const int room = w.right - column + 1;
    if (run >= room) {
      // The row is full: the rest of the text is dropped.
      StoreRun(CellAt(column, line), text.data() + i, room, withAttr, attr);
      return;
    }
    StoreRun(CellAt(column, line), text.data() + i, run, withAttr, attr);
    column += run;
    i = end;
  }
}

// The start column that centres a text of the given length in the window.
uint8_t CentredStart(size_t length) {
  const int available = Target.windowMode ? Target.windowRight - Target.windowLeft + 1 : Target.width;
  if (static_cast<int>(length) > available) return 1;
  const int start = (available - static_cast<int>(length)) / 2 + 1;
  if (start < 1 || start > available) return 1;
  return static_cast<uint8_t>(start);
}

}  // namespace

bool InVideoMemory(const uint8_t* cells) {
  return cells != nullptr && cells == Sys().VideoMemory();
}

void WaitRetraceFor(const uint8_t* cells) {
  if (SnowCheck && InVideoMemory(cells)) Sys().WaitRetrace();
}

void ScreenInit() {
  SnowCheck = DisplayType == display::Cga;
  for (auto& slot : PageSlots) slot.reset();
  CurrentPage = 0;
  ScreenError = 0;
  Target = OutputTarget{};

  CreatePage(0, TextColumns, PageRecordRows);
  SelectPage(0);
  if (VirtualPage* screen = PageSlots[0].get()) {
    screen->cells = VideoBuffer;
    screen->width = TextColumns;
    screen->height = ScreenRows;
    screen->windowLeft = 1;
    screen->windowTop = 1;
    screen->windowRight = TextColumns;
    screen->windowBottom = ScreenRows;
    screen->cursorColumn = 1;
    screen->cursorRow = 1;
    screen->absolute = false;
    SelectPage(0);
  } else {
    // Without a record for page 0 the screen is still the target, so that
    // the program can tell the user about ScreenError.
    Target.cells = VideoBuffer;
    Target.width = TextColumns;
    Target.height = ScreenRows;
    Target.windowLeft = 1;
    Target.windowTop = 1;
    Target.windowRight = TextColumns;
    Target.windowBottom = ScreenRows;
    Target.windowMode = true;
    Target.kind = TargetKind::Page;
    Target.page = nullptr;
    Target.window = nullptr;
    Target.onScreen = true;
  }

  ShadowAttr = DefaultShadowAttr;
  ComposeInit();
  ViewInit();
}

void SelectPage(uint8_t n) {
  if (n >= PageSlotCount) return;
  VirtualPage* page = PageSlots[n].get();
  if (page == nullptr) return;
  Target.cells = page->cells != nullptr ? page->cells
                                        : (page->storage.empty() ? nullptr : page->storage.data());
  Target.width = page->width;
  Target.height = page->height;
  Target.windowLeft = page->windowLeft;
  Target.windowTop = page->windowTop;
  Target.windowRight = page->windowRight;
  Target.windowBottom = page->windowBottom;
  Target.windowMode = !page->absolute;
  Target.kind = TargetKind::Page;
  Target.page = page;
  Target.window = nullptr;
  Target.onScreen = n == 0;
  CurrentPage = n;
}

void SelectScreen() { SelectPage(0); }

void SelectWindowTarget(WindowRecord& window, bool onScreen) {
  Target.cells = window.cells.data();
  Target.width = window.width;
  Target.height = window.height;
  Target.windowLeft = window.innerLeft;
  Target.windowTop = window.innerTop;
  Target.windowRight = window.innerRight;
  Target.windowBottom = window.innerBottom;
  Target.windowMode = window.WindowMode();
  Target.kind = TargetKind::Window;
  Target.page = nullptr;
  Target.window = &window;
  Target.onScreen = onScreen;
}

bool IsScreenPage() { return CurrentPage == 0; }

void SetWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
  uint8_t width = Target.width;
  uint8_t height = Target.height;
  if (Target.kind == TargetKind::Window && Target.window != nullptr) {
    width = Target.window->width;
    height = Target.window->height;
  }
  if (left < 1 || left > right || top < 1 || top > bottom || right > width || bottom > height) return;

  if (Target.kind == TargetKind::Window) {
    if (Target.window != nullptr) {
      Target.window->innerLeft = left;
      Target.window->innerTop = top;
      Target.window->innerRight = right;
      Target.window->innerBottom = bottom;
    }
  } else if (Target.page != nullptr) {
    Target.page->windowLeft = left;
    Target.page->windowTop = top;
    Target.page->windowRight = right;
    Target.page->windowBottom = bottom;
  }
  Target.windowLeft = left;
  Target.windowTop = top;
  Target.windowRight = right;
  Target.windowBottom = bottom;
}

void SetAbsolute(bool flag) {
  if (Target.kind == TargetKind::Window) {
    if (Target.window != nullptr) {
      if (flag) {
        Target.window->flags = static_cast<uint8_t>(Target.window->flags & ~WindowModeFlag);
      } else {
        Target.window->flags = static_cast<uint8_t>(Target.window->flags | WindowModeFlag);
      }
    }
  } else if (Target.page != nullptr) {
    Target.page->absolute = flag;
  }
  Target.windowMode = !flag;
}

bool SwapAbsolute(bool flag) {
  bool was = !Target.windowMode;
  if (Target.kind == TargetKind::Window) {
    if (Target.window != nullptr) was = !Target.window->WindowMode();
  } else if (Target.page != nullptr) {
    was = Target.page->absolute;
  }
  SetAbsolute(flag);
  return was;
}

void WriteAt(uint8_t col, uint8_t row, uint8_t attr, std::string_view text) {
  if (col == 0) {
    WriteCentred(row, attr, text);
  } else if (row == 0) {
    WriteOnMiddleRow(col, attr, text);
  } else if (attr == KeepAttribute) {
    WriteCharsAt(col, row, text);
  } else {
    PlaceText(col, row, ShortText(text), true, attr);
  }
}

void WriteCharsAt(uint8_t col, uint8_t row, std::string_view text) {
  PlaceText(col, row, ShortText(text), false, 0);
}

void WriteCellsAt(uint8_t col, uint8_t row, uint8_t attr, std::string_view text) {
  PlaceText(col, row, ShortText(text), attr != KeepAttribute, attr, false);
}

void WriteCentred(uint8_t row, uint8_t attr, std::string_view text) {
  text = ShortText(text);
  WriteAt(CentredStart(text.size()), row, attr, text);
}

void WriteOnMiddleRow(uint8_t col, uint8_t attr, std::string_view text) {
  const int height = Target.windowMode ? Target.windowBottom - Target.windowTop + 1 : Target.height;
  const int row = std::max(height / 2, 1);
  WriteAt(col, ClampPosition(row), attr, text);
}

void WriteBetween(uint8_t left, uint8_t right, uint8_t row, uint8_t attr, std::string_view text) {
  text = ShortText(text);
  const int span = right - left + 1;
  const int length = static_cast<int>(text.size());
  const int start = length >= span ? left : left + (span - length) / 2;
  WriteAt(ClampPosition(start), row, attr, text);
}

void WriteRightAligned(uint8_t right, uint8_t row, uint8_t attr, std::string_view text) {
  text = ShortText(text);
  const int start = right - static_cast<int>(text.size()) + 1;
  if (start >= 1) {
    WriteAt(static_cast<uint8_t>(start), row, attr, text);
  } else {
    // Only the last `right` characters fit in front of the column.
    WriteAt(1, row, attr, text.substr(text.size() - right));
  }
}

void WriteMarked(uint8_t col, uint8_t row, uint8_t highAttr, uint8_t normalAttr,
                 std::string_view text) {
  text = ShortText(text);
  bool highlight = false;
  int column = col;
  size_t start = 0;
  for (;;) {
    const size_t mark = text.find(HighlightMark, start);
    const size_t end = mark == std::string_view::npos ? text.size() : mark;
    if (end > start) {
      if (column > 255) return;
      WriteAt(static_cast<uint8_t>(column), row, highlight ? highAttr : normalAttr,
              text.substr(start, end - start));
      column += static_cast<int>(end - start);
    }
    if (mark == std::string_view::npos) return;
    start = mark + 1;
    highlight = !highlight;
  }
}

void WriteMarkedCentred(uint8_t row, uint8_t highAttr, uint8_t normalAttr, std::string_view text) {
  text = ShortText(text);
  const size_t marks = static_cast<size_t>(std::count(text.begin(), text.end(), HighlightMark));
  WriteMarked(CentredStart(text.size() - marks), row, highAttr, normalAttr, text);
}

void ClearRow(uint8_t row, uint8_t attr) { WriteAt(1, row, attr, EightySpaces); }

void ReadCell(uint8_t col, uint8_t row, uint8_t& attr, uint8_t& ch) {
  attr = 0;
  ch = 0;
  int column = col;
  int line = row;
  if (Target.windowMode) {
    column += Target.windowLeft - 1;
    line += Target.windowTop - 1;
  }
  // A position outside the target reads as character 0 in attribute 0.
  if (Target.cells == nullptr || column < 1 || line < 1 || column > Target.width ||
      line > Target.height) {
    return;
  }
  const MouseGuard guard(column, line, column, line);
  const uint8_t* cell = CellAt(column, line);
  ch = cell[0];
  attr = cell[1];
}

uint8_t AttrAt(uint8_t col, uint8_t row) {
  uint8_t attr = 0;
  uint8_t ch = 0;
  ReadCell(col, row, attr, ch);
  return attr;
}

}  // namespace tamsel
