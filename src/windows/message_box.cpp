#include "windows/message_box.h"

#include <algorithm>
#include <array>

#include "keyboard/mouse.h"
#include "screen/compose.h"
#include "screen/controls.h"
#include "screen/cursor.h"
#include "screen/scheme.h"
#include "screen/screen.h"
#include "system/detection.h"
#include "system/platform.h"
#include "system/utilities.h"
#include "text/strings.h"
#include "windows/item_lists.h"
#include "windows/move_window.h"
#include "windows/window_stack.h"

namespace tamsel {

BoxStyle DialogFrameStyle = box::Raised;
StandardButton OkButton;
StandardButton YesButton;
StandardButton NoButton;

namespace {

constexpr BoxStyle DefaultDialogFrameStyle = box::Raised;
constexpr size_t MaxCaptionLength = 20;
constexpr const char* DefaultCaption = "  ~O~K  ";
// Columns between two buttons of the bar.
constexpr int ButtonGap = 5;
// Columns and rows of the box beyond its text: frame, margins and button bar.
constexpr int ExtraColumns = TextColumns - MessageBoxTextWidth;
constexpr int ExtraRows = 6;
constexpr char CentreMark = '^';
constexpr uint8_t FirstTextColumn = 4;
// The tracking of a pressed button reads the mouse this often.
constexpr uint16_t TrackPollMs = 10;

struct Button {
  std::string caption;
  KeyCode hotKey = 0;
  int visible = 0;  // caption width without its "~" marks
  int first = 0;    // inner columns of the face
  int last = 0;
};

// The working state of one open box.
struct Box {
  WindowHandle handle = 0;
  std::array<Button, 3> buttons;
  int count = 1;
  int current = 1;  // 1-based
  int barRow = 0;
  bool drawnPressed = false;

  Button& At(int i) { return buttons[static_cast<size_t>(i - 1)]; }
};

std::string Caption(std::string_view caption) {
  return std::string(caption.substr(0, MaxCaptionLength));
}

int VisibleWidth(std::string_view caption) {
  return static_cast<int>(StripChar('A', HighlightMark, caption).size());
}

void DrawBoxButton(Box& box, int i, bool pressed) {
  // A key hook may have drawn elsewhere while the box waited.
  TargetWindow(box.handle);
  Button& b = box.At(i);
  const auto first = static_cast<uint8_t>(b.first);
  const auto last = static_cast<uint8_t>(b.last);
  const auto row = static_cast<uint8_t>(box.barRow);
  if (pressed) {
    DrawButtonPressed(first, last, row, ColourScheme[scheme::FocusedHotKey],
                      ColourScheme[scheme::FocusedButton], b.caption);
  } else if (i == box.current && box.count > 1) {
    DrawButton(first, last, row, ColourScheme[scheme::FocusedHotKey],
               ColourScheme[scheme::FocusedButton], b.caption);
  } else {
    DrawButton(first, last, row, ColourScheme[scheme::ButtonHotKey], ColourScheme[scheme::Button],
               b.caption);
  }
  if (i == box.current) {
    box.drawnPressed = pressed;
    SetCursorPos(static_cast<uint8_t>((b.last - b.first) / 2 + b.first + (pressed ? 1 : 0)), row);
  }
  RefreshTop();
}

// The old current button is drawn raised and unfocused; j becomes current.
void ChangeCurrent(Box& box, int j) {
  if (j == box.current) return;
  const int old = box.current;
  box.current = j;
  DrawBoxButton(box, old, false);
}

// The button whose face holds the inner column; 0 when none does.
int ButtonAt(Box& box, int column) {
  for (int i = 1; i <= box.count; ++i) {
    if (column >= box.At(i).first && column <= box.At(i).last) return i;
  }
  return 0;
}

void ReadInnerPointer(const Box& box, bool& left, int& column, int& row) {
  bool middle = false, right = false;
  uint8_t pointerColumn = 0, pointerRow = 0;
  ReadMouse(left, middle, right, pointerColumn, pointerRow);
  column = InnerColumn(box.handle, pointerColumn);
  row = InnerRow(box.handle, pointerRow);
}

// A left click in the box: true when it chose the current button.
bool MouseChoice(Box& box) {
  const int clickColumn = InnerColumn(box.handle, LastKeyColumn);
  const int clickRow = InnerRow(box.handle, LastKeyRow);
  const int j = clickRow == box.barRow ? ButtonAt(box, clickColumn) : 0;
  if (j == 0) {
    WaitMouseRelease();
    return false;
  }
  ChangeCurrent(box, j);

  // Tracking: the button looks pressed while the pointer stays on it.
  bool left = true;
  int column = 0, row = 0;
  bool firstRead = true;
  for (;;) {
    if (!firstRead) Sys().WaitForInput(TrackPollMs);
    firstRead = false;
    ReadInnerPointer(box, left, column, row);
    if (!left) break;
    const Button& b = box.At(j);
    const bool on = row == box.barRow && column >= b.first &&
                    column <= b.last + (box.drawnPressed ? 1 : 0);
    if (on != box.drawnPressed) DrawBoxButton(box, j, on);
  }
  if (!box.drawnPressed) DrawBoxButton(box, j, true);
  const Button& b = box.At(j);
  if (row == box.barRow && column >= b.first && column <= b.last + 1) return true;
  DrawBoxButton(box, j, false);
  return false;
}

// Hot keys: characters compare upper-cased.
int HotKeyButton(const Box& box, KeyCode key) {
  if (key >= 33 && key <= 255) {
    key = static_cast<uint8_t>(UpperChar(static_cast<char>(key)));
  }
  if (key == box.buttons[0].hotKey) return 1;
  if (box.count > 1 && key == box.buttons[1].hotKey) return 2;
  if (box.count == 3 && key == box.buttons[2].hotKey) return 3;
  return 0;
}

// Runs the input loop of an open box until a choice closes it.
uint8_t RunInputLoop(Box& box, int32_t timeOut, uint8_t escapeResult) {
  for (bool first = true;; first = false) {
    // Only the first wait can time out. A time-out below 0 is none: such a
    // wait would end at once on every pass, and the box would spin on the
    // processor instead of waiting for the user.
    const bool gotInput = WaitKey(first && timeOut > 0 ? timeOut : 0);
    if (IsWindowEvent(LastKey, LastKeyColumn, LastKeyRow)) {
      HandleWindowEvent(LastKey, LastKeyColumn, LastKeyRow);
    }
    const KeyCode key = LastKey;
    switch (key) {
      case 0:
        // A key that the key hook handled itself also arrives as 0; only
        // the time running out closes the box.
        if (first && timeOut > 0 && !gotInput) return 0;
        break;
      case KeyWindowMoved:
        break;
      case KeyTab:
      case KeyDown:
      case KeyRight:
        if (box.count > 1) {
          ChangeCurrent(box, box.current == box.count ? 1 : box.current + 1);
          DrawBoxButton(box, box.current, false);
        }
        break;
      case KeyShiftTab:
      case KeyLeft:
      case KeyUp:
        if (box.count > 1) {
          ChangeCurrent(box, box.current == 1 ? box.count : box.current - 1);
          DrawBoxButton(box, box.current, false);
        }
        break;
      case KeyEnter:
        return static_cast<uint8_t>(box.current);
      case KeyEsc:
        if (escapeResult != 0) return escapeResult;
        break;
      case MouseLeftKey:
        if (MouseChoice(box)) return static_cast<uint8_t>(box.current);
        break;
      default:
        if (const int j = HotKeyButton(box, key); j != 0) {
          ChangeCurrent(box, j);
          return static_cast<uint8_t>(j);
        }
        // A button that means nothing here repeats its code for as long as
        // it is held: wait for its release instead of reading it again.
        if (IsMouseKey(key)) WaitMouseRelease();
        break;
    }
  }
}

// Restores the memory reserve when the box ends, whichever way it ends.
class ReserveLowered {
 public:
  ReserveLowered() : saved_(MemoryReserve) { MemoryReserve = 0; }
  ~ReserveLowered() { MemoryReserve = saved_; }
  ReserveLowered(const ReserveLowered&) = delete;
  ReserveLowered& operator=(const ReserveLowered&) = delete;

 private:
  int32_t saved_;
};

// A box may open while something other than the topmost window is the
// output target: a key hook opens one while a menu draws straight onto the
// screen over a window. Closing the box leaves the topmost window the
// target; the target that the box found is given back instead, so that its
// caller goes on drawing, and closes its popup, where it did.
class TargetKept {
 public:
  TargetKept()
      : page_(CurrentPage),
        window_(Target.kind == TargetKind::Window && Target.window != nullptr
                    ? Target.window->handle
                    : WindowHandle{0}) {}
  ~TargetKept() {
    SelectPage(page_);
    if (window_ != 0) TargetWindow(window_);
  }
  TargetKept(const TargetKept&) = delete;
  TargetKept& operator=(const TargetKept&) = delete;

 private:
  uint8_t page_;
  WindowHandle window_;  // 0 when a page was the target
};

}  // namespace

void MessageBoxInit() {
  DialogFrameStyle = DefaultDialogFrameStyle;
  OkButton = {"   ~O~K   ", KeyAltO};
  YesButton = {"   ~Y~es   ", KeyAltY};
  NoButton = {"   ~N~o   ", KeyAltN};
}

namespace {

// The buttons of a box; a third one needs a second one before it.
void SetButtons(Box& box, std::string_view caption1, std::string_view caption2,
                std::string_view caption3, KeyCode hotKey1, KeyCode hotKey2, KeyCode hotKey3) {
  box.buttons[0] = {Caption(caption1.empty() ? DefaultCaption : caption1), hotKey1};
  box.buttons[1] = {Caption(caption2), hotKey2};
  box.buttons[2] = {caption2.empty() ? std::string() : Caption(caption3), hotKey3};
  box.count = box.buttons[1].caption.empty() ? 1 : (box.buttons[2].caption.empty() ? 2 : 3);
  for (Button& b : box.buttons) b.visible = b.caption.empty() ? 0 : VisibleWidth(b.caption);
}

// Where a box stands on the screen, how many lines of text it shows and how
// wide its button bar is.
struct BoxSize {
  int x1, y1, x2, y2;
  int lines;
  int bar;
};

// The box is as wide as its widest line, title or button bar, as tall as
// its lines, both within the screen, and centred.
BoxSize SizeBox(const Box& box, bool fromText, const ItemList* list, std::string_view title,
                std::string_view text) {
  const int cols = ScreenColumns;
  const int rows = ScreenRows;
  int width = fromText ? MaxLineWidth(text) : (list != nullptr ? LongestItem(*list) : 0);
  width = std::max(width, static_cast<int>(title.size()));
  int bar = box.buttons[0].visible + box.buttons[1].visible + box.buttons[2].visible;
  if (box.buttons[1].visible > 0) bar += ButtonGap;
  if (box.buttons[2].visible > 0) bar += ButtonGap;
  width = std::max(width, bar);
  if (width + ExtraColumns > cols) width = cols - ExtraColumns;
  int lines = fromText ? LineCount(text) : (list != nullptr ? list->count : 0);
  if (lines + ExtraRows > rows) lines = rows - ExtraRows;
  lines = std::max(lines, 0);
  const int x1 = (cols - width - 8) / 2 + 1;
  const int y1 = (rows - lines - 5) / 2 + 1;
  return {x1, y1, x1 + width + 8, y1 + lines + 5, lines, bar};
}

// Opens the box's movable window in the scheme's dialog colours; 0 when it
// cannot be opened.
WindowHandle OpenBoxWindow(const BoxSize& size, std::string_view title) {
  const WindowHandle handle =
      OpenWindow(static_cast<int16_t>(size.x1), static_cast<int16_t>(size.y1),
                 static_cast<int16_t>(size.x2), static_cast<int16_t>(size.y2), DialogFrameStyle);
  if (handle == 0) return 0;
  SetWindowControls(handle, MovableControls);
  SetWindowTitle(handle, title);
  SetWindowColour(handle, Frame3DSlotB, ColourScheme[scheme::DialogFrame]);
  SetWindowColour(handle, Frame3DSlotA, ColourScheme[scheme::DialogFrameEdge]);
  SetWindowColour(handle, FrameSlot, ColourScheme[scheme::DialogFrame]);
  SetWindowColour(handle, InteriorSlot, ColourScheme[scheme::DialogText]);
  SetWindowColour(handle, TitleSlot, ColourScheme[scheme::DialogTitle]);
  SetWindowColour(handle, TitleRowSlot, ColourScheme[scheme::DialogTitle]);
  return handle;
}

// The lines, on inner rows 2 to lines + 1: the text's lines, or the items
// of the list. A line that starts with the centre mark is centred.
void WriteBoxLines(bool fromText, const ItemList* list, std::string_view text, int lines) {
  std::string_view rest = text;
  for (int i = 1; i <= lines; ++i) {
    std::string line;
    if (!fromText) {
      line = ListItemText(*list, static_cast<int16_t>(i));
    } else if (lines == 1) {
      line = std::string(text);
    } else {
      const size_t separator = rest.find(LineSeparator);
      line = std::string(rest.substr(0, separator));
      rest = separator == std::string_view::npos ? std::string_view() : rest.substr(separator + 1);
    }
    const auto row = static_cast<uint8_t>(i + 1);
    if (!line.empty() && line[0] == CentreMark) {
      WriteMarkedCentred(row, ColourScheme[scheme::DialogHighlight],
                         ColourScheme[scheme::DialogText], std::string_view(line).substr(1));
    } else {
      WriteMarked(FirstTextColumn, row, ColourScheme[scheme::DialogHighlight],
                  ColourScheme[scheme::DialogText], line);
    }
  }
}

// The button bar, centred on the row below the lines, with the default
// button current.
void DrawButtonBar(Box& box, const BoxSize& size, int16_t defaultButton) {
  box.current = (defaultButton < 1 || defaultButton > box.count) ? 1 : defaultButton;
  box.barRow = size.lines + 3;
  box.At(1).first = (size.x2 - size.x1 - size.bar) / 2;
  box.At(1).last = box.At(1).first + box.At(1).visible - 1;
  for (int i = 2; i <= box.count; ++i) {
    box.At(i).first = box.At(i - 1).last + ButtonGap;
    box.At(i).last = box.At(i).first + box.At(i).visible - 1;
  }
  for (int i = 1; i <= box.count; ++i) DrawBoxButton(box, i, false);
}

}  // namespace

uint8_t RunMessageBox(bool fromText, const ItemList* list, std::string_view title,
                      std::string_view text, std::string_view caption1,
                      std::string_view caption2, std::string_view caption3, KeyCode hotKey1,
                      KeyCode hotKey2, KeyCode hotKey3, int16_t defaultButton, int32_t timeOut,
                      uint8_t escapeResult) {
  Box box;
  SetButtons(box, caption1, caption2, caption3, hotKey1, hotKey2, hotKey3);
  const BoxSize size = SizeBox(box, fromText, list, title, text);

  TargetKept target;
  ReserveLowered reserve;

  box.handle = OpenBoxWindow(size, title);
  // Without a window the box cannot be shown or answered: it gives the
  // answer of Esc (or the first button when Esc means nothing) at once.
  if (box.handle == 0) return escapeResult != 0 ? escapeResult : 1;
  if (!MouseVisible) ShowMouse(true);
  ActivateWindow(box.handle);
  WriteBoxLines(fromText, list, text, size.lines);
  DrawButtonBar(box, size, defaultButton);
  RefreshTop();

  const uint8_t result = RunInputLoop(box, timeOut, escapeResult);
  CloseWindow(box.handle);
  return result;
}

uint8_t MessageBox(std::string_view title, std::string_view text, std::string_view caption1,
                   std::string_view caption2, std::string_view caption3, KeyCode hotKey1,
                   KeyCode hotKey2, KeyCode hotKey3, int16_t defaultButton, int32_t timeOut) {
  return RunMessageBox(true, nullptr, title, text, caption1, caption2, caption3, hotKey1, hotKey2,
                       hotKey3, defaultButton, timeOut, 0);
}

void MessageBoxOk(std::string_view title, std::string_view text) {
  RunMessageBox(true, nullptr, title, text, OkButton.caption, "", "", OkButton.hotKey, 0, 0, 1, 0,
                1);
}

uint8_t AskYesNo(std::string_view title, std::string_view text) {
  return RunMessageBox(true, nullptr, title, text, YesButton.caption, NoButton.caption, "",
                       YesButton.hotKey, NoButton.hotKey, 0, 1, 0, 2);
}

}  // namespace tamsel
