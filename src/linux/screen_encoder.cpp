/*
 * Keeps a copy of the cells last sent, and each Present compares it with the new cells, appending
 * for each changed cell a cursor move and a look change only where needed, then the character.
 * Everything goes into out_ and leaves in one write through Send. Place and ShowBottom set the
 * origin through Centre. ForgetShown marks the cursor and the look as unknown, so the next Present
 * clears the terminal and redraws every cell.
 */
#include "linux/screen_encoder.h"

#include <algorithm>
#include <cstring>

#include "system/cp437.h"

namespace tamsel {

namespace {

using Capability = TerminalOutput::Capability;

bool SameVideo(const CellLook& a, const CellLook& b) {
  return a.bold == b.bold && a.blink == b.blink && a.reverse == b.reverse &&
         a.underline == b.underline;
}

}  // namespace

void ScreenEncoder::Place() {
  placed_ = true;
  Centre();
  ForgetShown();
}

void ScreenEncoder::End() {
  placed_ = false;
  out_.clear();
  terminal_.Append(out_, Capability::Normal);
  terminal_.Append(out_, Capability::ShowCursor);
  Send();
}

void ScreenEncoder::ForgetShown() {
  redrawAll_ = true;
  clearFirst_ = true;
  shownCursorVisible_ = -1;
  shownCursorRow_ = -1;
  shownCursorColumn_ = -1;
  atRow_ = -1;
  atColumn_ = -1;
  lookKnown_ = false;
}

void ScreenEncoder::ShowBottom(bool bottom) {
  if (bottom == showBottom_) return;
  showBottom_ = bottom;
  if (!placed_) return;
  const int before = originRow_;
  Centre();
  // On a terminal tall enough, the origin does not depend on showBottom_, so nothing has to be
  // redrawn.
  if (originRow_ != before) ForgetShown();
}

void ScreenEncoder::Centre() {
  // A terminal too short shows the screen's first rows, or its last ones.
  const int lines = terminal_.Rows();
  // For example, a 30-row terminal gives (30 - 25) / 2 = 2. A 24-row terminal gives -1 when the
  // bottom is shown, which puts the first row above the terminal, and 0 otherwise, which drops the
  // last row.
  originRow_ = lines >= Rows ? (lines - Rows) / 2 : (showBottom_ ? lines - Rows : 0);
  // A 100-column terminal gives 10; a narrower one than 80 is held at 0.
  originColumn_ = std::max(0, (terminal_.Columns() - Columns) / 2);
}

void ScreenEncoder::MoveTo(int row, int column) {
  if (row == atRow_ && column == atColumn_) return;
  terminal_.AppendMoveTo(out_, originRow_ + row, originColumn_ + column);
  atRow_ = row;
  atColumn_ = column;
}

// Only what differs from the look the terminal writes in now is sent: the
// colours alone when the video attributes stay, else everything anew.
void ScreenEncoder::ChangeLook(const CellLook& look) {
  // A negative colour is never sent, so it cannot be kept on its own; any such colour forces the
  // full reset.
  const bool colourOnly = lookKnown_ && SameVideo(look, look_) && look.foreground >= 0 &&
                          look.background >= 0 && look_.foreground >= 0 && look_.background >= 0;
  if (colourOnly && look.foreground == look_.foreground && look.background == look_.background) {
    return;
  }
  if (!colourOnly) {
    // Starting from Normal removes attributes that the old look had and the new one lacks.
    terminal_.Append(out_, Capability::Normal);
    if (look.bold) terminal_.Append(out_, Capability::Bold);
    if (look.blink) terminal_.Append(out_, Capability::Blink);
    if (look.reverse) terminal_.Append(out_, Capability::Reverse);
    if (look.underline) terminal_.Append(out_, Capability::Underline);
  }
  if (look.foreground >= 0 && (!colourOnly || look.foreground != look_.foreground)) {
    terminal_.AppendForeground(out_, look.foreground);
  }
  if (look.background >= 0 && (!colourOnly || look.background != look_.background)) {
    terminal_.AppendBackground(out_, look.background);
  }
  look_ = look;
  lookKnown_ = true;
}

void ScreenEncoder::AppendCell(const std::vector<uint8_t>& cells, int row, int column,
                               bool blink) {
  const int lines = terminal_.Rows();
  const int columns = terminal_.Columns();
  // A terminal that scrolls when its last cell is written keeps that cell.
  if (terminal_.LastCellScrolls() && originRow_ + row == lines - 1 &&
      originColumn_ + column == columns - 1) {
    return;
  }
  // Two bytes per cell: row 1, column 3 gives (80 + 3) * 2 = 166.
  const size_t at = (size_t(row) * Columns + size_t(column)) * 2;
  const uint8_t character = cells[at];
  const uint8_t attribute = cells[at + 1];
  // A monochrome display's looks carry no colour: the terminal's own show.
  const int colours = terminal_.Colours();
  const CellLook look =
      colours == 0 ? MonochromeLook(attribute, blink) : ColourLook(attribute, blink, colours);
  MoveTo(row, column);
  ChangeLook(look);
  AppendUtf8(out_, look.invisible ? U' ' : Cp437ToUnicode(character));
  // At the terminal's right edge the cursor's place is not certain.
  atColumn_ = originColumn_ + column + 1 < columns ? column + 1 : -1;
}

void ScreenEncoder::Send() {
  if (!out_.empty()) terminal_.Write(out_);
  out_.clear();
}

void ScreenEncoder::Present(const std::vector<uint8_t>& cells, BiosCursor cursor,
                            bool cursorHidden, bool blink) {
  // Cells shorter than the copy are ignored whole.
  if (!placed_ || cells.size() < shown_.size()) return;
  if (shownBlink_ != blink) {
    shownBlink_ = blink;
    redrawAll_ = true;
  }
  // The screen's rows from firstRow up to (not including) rows are on the
  // terminal.
  const int firstRow = std::max(0, -originRow_);
  // With 24 rows and origin -1, rows is min(25, 25) = 25 and firstRow is 1; with origin 0, rows is
  // 24.
  const int rows = std::min(terminal_.Rows() - originRow_, Rows);
  const int columns = std::min(terminal_.Columns() - originColumn_, Columns);
  if (clearFirst_) {
    // The margins around a centred screen are blank in the default colours.
    terminal_.Append(out_, Capability::Normal);
    terminal_.Append(out_, Capability::Clear);
    // Clear leaves the look and the cursor's place unknown, so the next cell sends both anew.
    lookKnown_ = false;
    atRow_ = atColumn_ = -1;
    clearFirst_ = false;
  }
  // The memcmp lets an unchanged screen skip the loop over cells.
  if (redrawAll_ || std::memcmp(shown_.data(), cells.data(), shown_.size()) != 0) {
    for (int row = firstRow; row < rows; ++row) {
      for (int column = 0; column < columns; ++column) {
        const size_t at = (size_t(row) * Columns + size_t(column)) * 2;
        if (!redrawAll_ && shown_[at] == cells[at] && shown_[at + 1] == cells[at + 1]) continue;
        AppendCell(cells, row, column, blink);
      }
    }
    // Rows off the terminal are recorded as shown too.
    std::copy_n(cells.begin(), shown_.size(), shown_.begin());
    redrawAll_ = false;
  }
  const bool hidden =
      cursorHidden || cursor.row < firstRow || cursor.row >= rows || cursor.column >= columns;
  // An int, so that -1 (unknown) differs from both states.
  const int visible = hidden ? 0 : 1;
  if (visible != shownCursorVisible_) {
    terminal_.Append(out_, hidden ? Capability::HideCursor : Capability::ShowCursor);
    shownCursorVisible_ = visible;
  }
  // Drawing moves the terminal's cursor, so any output sends the cursor back to its place.
  if (!hidden && (!out_.empty() || cursor.row != shownCursorRow_ ||
                  cursor.column != shownCursorColumn_)) {
    MoveTo(cursor.row, cursor.column);
    shownCursorRow_ = cursor.row;
    shownCursorColumn_ = cursor.column;
  }
  Send();
}

}  // namespace tamsel
