#include "menus/menu_layout.h"

#include <algorithm>
#include <string_view>

#include "screen/boxes.h"
#include "screen/scheme.h"
#include "screen/screen.h"
#include "system/detection.h"
#include "system/platform.h"
#include "text/conversions.h"
#include "text/strings.h"
#include "windows/popups.h"

namespace tamsel {

namespace {

constexpr char UpperHalfBlock = '\xDF';
constexpr char SingleHorizontal = '\xC4';
constexpr char NoteMark = '!';  // first character of an item drawn as a note
constexpr const char* LetterLabels = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int MostLettered = 26;
constexpr int FunctionKeyCount = 10;

// Columns and rows the frame of a style adds around the items.
int ColumnsAdded(uint8_t style) {
  if (style == menu_frame::None) return 0;
  if (style <= menu_frame::LastBoxed) return 2;
  if (style == menu_frame::HalfBlock) return 1;
  return 3;
}

int RowsAdded(uint8_t style) {
  if (style == menu_frame::None) return 0;
  if (style <= menu_frame::HalfBlock) return 2;
  return 3;
}

// Styles 5 to 9 end one row above the height counted for them.
bool EndsAboveHeight(uint8_t style) { return style >= menu_frame::HalfBlock; }

std::string Cut(std::string_view text) { return std::string(text.substr(0, MenuTextLimit)); }

int VisibleWidth(const std::string& text) {
  return static_cast<int>(StripChar('A', HighlightMark, text).size());
}

bool IsNote(const std::string& item) { return !item.empty() && item[0] == NoteMark; }

// The cells an item needs in its column: its text without the "~" marks,
// except that a note shows its marks as they are, one cell each.
int CellWidth(const std::string& item) {
  return IsNote(item) ? static_cast<int>(item.size()) : VisibleWidth(item);
}

std::string Label(uint8_t scheme, int i) {
  switch (scheme) {
    case numbering::Digits:
      return NumberToText(i);
    case numbering::Letters:
      return std::string(1, LetterLabels[i - 1]);
    case numbering::FunctionKeys:
      return "F" + NumberToText(i);
    default:
      return {};
  }
}

void ValidateNumbering(MenuRecord& menu) {
  if (menu.PicksPerLine < 1) menu.PicksPerLine = 1;
  if (menu.ItemCount == FunctionKeyCount && menu.Numbering == numbering::Digits) {
    menu.Numbering = numbering::FunctionKeys;
  }
  if (menu.ItemCount > FunctionKeyCount &&
      (menu.Numbering == numbering::Digits || menu.Numbering == numbering::FunctionKeys)) {
    menu.Numbering = numbering::Letters;
  }
  if (menu.Numbering > numbering::FirstCapital || menu.ItemCount > MostLettered) {
    menu.Numbering = numbering::None;
  }
}

void NumberItems(MenuRecord& menu) {
  const bool labelled = menu.Numbering >= numbering::Digits &&
                        menu.Numbering <= numbering::FunctionKeys;
  const std::string gap = (menu.Numbering == numbering::FunctionKeys &&
                           menu.ItemCount == FunctionKeyCount)
                              ? "  "
                              : " ";
  for (int i = 1; i <= menu.ItemCount; ++i) {
    std::string& item = menu.Items[static_cast<size_t>(i - 1)];
    item = Cut(item);
    if (!labelled || item.empty()) continue;
    const std::string label = Label(menu.Numbering, i);
    if (item[0] == '-') {
      item = "-" + label + gap + item.substr(1);
    } else {
      item = std::string(1, HighlightMark) + label + HighlightMark + gap + item;
    }
    item = Cut(item);
  }
}

int MeasureItems(const MenuRecord& menu) {
  int width = 0;
  for (int i = 1; i <= menu.ItemCount; ++i) {
    const std::string& item = menu.Items[static_cast<size_t>(i - 1)];
    width = std::max(width, CellWidth(item) - (item == "-" ? 1 : 0));
  }
  return width;
}

void FitColumns(PreparedMenu& p, int room) {
  MenuRecord& menu = p.menu;
  int picks = menu.PicksPerLine;
  if (picks * (p.itemWidth + 1) <= room) return;
  // Narrowing that would leave no character of an item (more columns than
  // the room has pairs of cells) is not done: columns are dropped instead.
  if (picks * (p.itemWidth - 2) <= room && room / picks - 1 >= 1) {
    p.itemWidth = room / picks - 1;
  } else {
    while (picks > 0 && picks * (p.itemWidth + 1) > room) --picks;
    if (picks == 0) {
      picks = 1;
      p.itemWidth = room - 1;
    }
  }
  menu.PicksPerLine = static_cast<uint8_t>(picks);
  p.itemWidth = std::max(p.itemWidth, 0);
}

void CutAndPad(PreparedMenu& p) {
  MenuRecord& menu = p.menu;
  for (int i = 1; i <= menu.ItemCount; ++i) {
    std::string& item = menu.Items[static_cast<size_t>(i - 1)];
    const int visible = CellWidth(item);
    if (visible > p.itemWidth) {
      item = item.substr(0, static_cast<size_t>(p.itemWidth));
    } else if (!item.empty()) {
      item.append(static_cast<size_t>(p.itemWidth - visible), ' ');
    }
  }
}

void PlaceHorizontally(PreparedMenu& p) {
  MenuRecord& menu = p.menu;
  const int width = 2 * menu.Margin + menu.PicksPerLine * (p.itemWidth + 1) +
                    ColumnsAdded(menu.FrameStyle);
  int left = menu.Left;
  if (left == 0) {
    left = (TextColumns - width) / 2;
    // A menu of 79 columns centred would start at column 0: it takes the
    // whole width instead.
    if (left < 1) {
      menu.Left = 1;
      p.right = std::min(1 + width, int{TextColumns});
      return;
    }
  }
  if (left + width < TextColumns) {
    p.right = left + width;
  } else {
    // Moved back to end at the last column with the shape it has anywhere
    // else (right = left + width): one column further left would leave the
    // right margin one short, and with no margin the items on the frame.
    p.right = TextColumns;
    left = TextColumns - width;
  }
  menu.Left = static_cast<uint8_t>(left);
}

void PlaceVertically(PreparedMenu& p) {
  MenuRecord& menu = p.menu;
  const int rows = ScreenRows;
  const int picks = menu.PicksPerLine;
  const int itemRows = menu.ItemCount / picks + (menu.ItemCount % picks != 0 ? 1 : 0);
  const bool headed = !menu.Title.empty() || !menu.Subtitle.empty();
  p.headLines = (menu.Title.empty() ? 0 : 1) + (menu.Subtitle.empty() ? 0 : 1) + (headed ? 1 : 0) +
                (menu.FrameStyle == menu_frame::HalfBlock ? 1 : 0);
  const int added = RowsAdded(menu.FrameStyle);
  const int blankBelow = p.headLines > 0 ? 1 : 0;
  int height = added + itemRows + p.headLines + blankBelow;

  if (height > rows) {
    // Only the rows that fit stay; the items beyond them cannot be chosen.
    const int fittingRows = std::max(rows - added - p.headLines - blankBelow, 0);
    menu.ItemCount = static_cast<int16_t>(picks * fittingRows);
    height = rows;
  }
  int top = menu.Top;
  if (top == 0) top = (rows - height) / 2 + 1;
  if (top + height - 1 <= rows) {
    p.bottom = top + height - (EndsAboveHeight(menu.FrameStyle) ? 2 : 1);
  } else {
    p.bottom = EndsAboveHeight(menu.FrameStyle) ? rows - 1 : rows;
    // Moved up to end on its bottom row with the rows it has anywhere else
    // (the bottom row when it fits is top + height - 1, or - 2 for styles 5
    // to 9): one row higher would stretch the box by a row. A menu as tall
    // as the screen starts at row 1.
    top = std::max(rows - height + 1, 1);
  }
  menu.Top = static_cast<uint8_t>(top);
}

uint8_t Byte(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

void DrawFrameOf(const PreparedMenu& p) {
  const MenuRecord& menu = p.menu;
  const uint8_t style = menu.FrameStyle;
  const uint8_t left = menu.Left, top = menu.Top;
  const uint8_t right = Byte(p.right), bottom = Byte(p.bottom);
  if (style == menu_frame::None) return;
  if (style <= menu_frame::LastBoxed) {
    DrawFrame(left, top, right, bottom, menu.FrameColour, style);
  } else if (style == menu_frame::HalfBlock) {
    const int span = p.right - menu.Left + 1;
    WriteAt(left, top, menu.FrameColour, RepeatChar(Byte(span), UpperHalfBlock));
    WriteAt(left, Byte(top + p.headLines - 1), menu.FrameColour,
            RepeatChar(Byte(span), SingleHorizontal));
  } else {
    DrawFrame(left, top, right, bottom, menu.FrameColour,
              static_cast<BoxStyle>(style - menu_frame::ShadowedOffset));
  }
}

void DrawHeadings(const PreparedMenu& p) {
  const MenuRecord& menu = p.menu;
  const int framed = menu.FrameStyle != menu_frame::None ? 1 : 0;
  const uint8_t right = Byte(p.right);
  // The box is as wide as its items need: a longer heading is cut to the
  // room inside the side frames, so that it covers neither the frame nor
  // anything beside the box (which a popup would not put back).
  const bool sides = menu.FrameStyle != menu_frame::None && menu.FrameStyle != menu_frame::HalfBlock;
  const size_t room = static_cast<size_t>(std::max(p.right - menu.Left + 1 - (sides ? 2 : 0), 0));
  if (!menu.Title.empty()) {
    WriteBetween(menu.Left, right, Byte(menu.Top + framed), menu.HotColour,
                 std::string_view(menu.Title).substr(0, room));
  }
  if (!menu.Subtitle.empty()) {
    // Under the title when there is one, else in its place: with the
    // half-block frame the row below a lone subtitle is the line under the
    // headings.
    const int row = menu.Top + framed + (menu.Title.empty() ? 0 : 1);
    WriteBetween(menu.Left, right, Byte(row), menu.HotColour,
                 std::string_view(menu.Subtitle).substr(0, room));
  }
}

}  // namespace

PreparedMenu PrepareMenu(const MenuRecord& record) {
  PreparedMenu p;
  p.menu = record;
  MenuRecord& menu = p.menu;
  menu.Title = Cut(menu.Title);
  menu.Subtitle = Cut(menu.Subtitle);
  // The record holds no more than 30 items, and a count below 0 means none.
  menu.ItemCount = static_cast<int16_t>(std::clamp<int>(menu.ItemCount, 0, MenuItemLimit));
  if (menu.FrameStyle > menu_frame::Last) menu.FrameStyle = menu_frame::None;

  ValidateNumbering(menu);
  NumberItems(menu);
  p.itemWidth = MeasureItems(menu);

  // Margins so wide that no item column would be left are narrowed until
  // one column of at least one character fits.
  const int added = ColumnsAdded(menu.FrameStyle);
  const int widestMargin = (TextColumns - 1 - added - 2) / 2;
  if (menu.Margin > widestMargin) menu.Margin = static_cast<uint8_t>(widestMargin);
  const int room = TextColumns - 2 * menu.Margin - 1 - added;

  FitColumns(p, room);
  CutAndPad(p);
  PlaceHorizontally(p);
  PlaceVertically(p);
  return p;
}

bool ItemSelectable(const PreparedMenu& prepared, int n) {
  if (n < 1 || n > prepared.menu.ItemCount) return false;
  const std::string& item = prepared.menu.Items[static_cast<size_t>(n - 1)];
  return !item.empty() && item[0] != '-';
}

int ItemColumn(const PreparedMenu& p, int n) {
  const int picks = p.menu.PicksPerLine;
  const int column = n % picks == 0 ? picks : n % picks;
  return p.menu.Left + p.menu.Margin + (column - 1) * (p.itemWidth + 1) + 1 +
         (p.menu.FrameStyle != menu_frame::None ? 1 : 0);
}

int ItemRow(const PreparedMenu& p, int n) {
  const int picks = p.menu.PicksPerLine;
  return p.menu.Top + n / picks + (n % picks != 0 ? 1 : 0) + p.headLines -
         (p.menu.FrameStyle == menu_frame::None ? 1 : 0);
}

void DrawItem(const PreparedMenu& p, int n, bool highlighted) {
  const MenuRecord& menu = p.menu;
  if (n < 1 || n > menu.ItemCount) return;
  const std::string& item = menu.Items[static_cast<size_t>(n - 1)];
  const int x = ItemColumn(p, n);
  const uint8_t row = Byte(ItemRow(p, n));
  const int visible = VisibleWidth(item);
  // An item cut in the middle of its marks is narrower than its cell: the
  // rest of the cell is blanked so that the bar always covers the cell and
  // leaves nothing behind when it moves on.
  const int shortBy = item.empty() ? 0 : p.itemWidth - visible;

  if (highlighted) {
    WriteMarked(Byte(x), row, menu.HotBarColour, menu.BarColour, item);
    if (shortBy > 0) WriteAt(Byte(x + visible), row, menu.BarColour, RepeatChar(Byte(shortBy), ' '));
    WriteAt(Byte(x - 1), row, menu.HotBarColour, LeftBarMarker);
    WriteAt(Byte(x + p.itemWidth), row, menu.HotBarColour, RightBarMarker);
    return;
  }
  // The cell runs from the bar's left marker to its right one.
  const int cellWidth = p.itemWidth + 2;
  if (item.empty()) {
    // Nothing to show; but the bar may have stood here, and its markers go.
    WriteAt(Byte(x - 1), row, menu.TextColour, RepeatChar(Byte(cellWidth), ' '));
    return;
  }
  if (IsNote(item)) {
    // A note shows its "~" marks, and its cell was measured with them. Its
    // text is cut or filled to end just before the bar's right marker, so as
    // not to spill into the next item, and that marker's cell is blanked.
    std::string note = " " + item.substr(1);
    note.resize(static_cast<size_t>(cellWidth - 1), ' ');
    WriteAt(Byte(x - 1), row, ColourScheme[scheme::MenuNote], note);
    WriteAt(Byte(x + p.itemWidth), row, menu.TextColour, " ");
    return;
  }
  WriteMarked(Byte(x - 1), row, menu.HotColour, menu.TextColour, " " + item + " ");
  if (shortBy > 0) {
    WriteAt(Byte(x + visible + 1), row, menu.TextColour, RepeatChar(Byte(shortBy), ' '));
  }
  if (menu.Numbering == numbering::FirstCapital) {
    const uint8_t position = FirstCapitalPos(item);
    if (position > 0) {
      WriteAt(Byte(x - 1 + position), row, menu.HotColour,
              std::string_view(&item[position - 1], 1));
    }
  }
}

void DrawMenu(const PreparedMenu& p, bool inWindow, int choice) {
  const MenuRecord& menu = p.menu;
  const uint8_t right = Byte(p.right), bottom = Byte(p.bottom);
  if (inWindow) {
    const BoxStyle style = menu.FrameStyle == menu_frame::HalfBlock ? box::Blank : menu.FrameStyle;
    OpenPopup(menu.Left, menu.Top, right, bottom, menu.TextColour, style);
  } else {
    ClearArea(menu.Left, menu.Top, right, bottom, menu.TextColour);
    if (menu.FrameStyle >= menu_frame::HalfBlock && menu.Left > 1) {
      DrawShadow(menu.Left, menu.Top, right, bottom);
    }
  }
  DrawFrameOf(p);
  DrawHeadings(p);
  for (int n = 1; n <= menu.ItemCount; ++n) DrawItem(p, n, false);
  DrawItem(p, choice, true);
}

int ItemAtCell(const PreparedMenu& p, int column, int row) {
  const MenuRecord& menu = p.menu;
  if (column < menu.Left || column > p.right || row < menu.Top || row > p.bottom) return 0;
  const int framed = menu.FrameStyle != menu_frame::None ? 1 : 0;
  const int itemRow = row - menu.Top - p.headLines + (1 - framed);
  if (itemRow <= 0) return 0;
  // Each item owns its text and the marker cell on its left; the last column
  // also owns the marker cell on its right.
  const int cell = p.itemWidth + 1;
  const int offset = column - (menu.Left + menu.Margin + framed);
  if (offset < 0) return 0;
  int pick = offset / cell + 1;
  if (pick == menu.PicksPerLine + 1 && offset == menu.PicksPerLine * cell) pick = menu.PicksPerLine;
  if (pick > menu.PicksPerLine) return 0;
  const int n = (itemRow - 1) * menu.PicksPerLine + pick;
  return ItemSelectable(p, n) ? n : 0;
}

}  // namespace tamsel
