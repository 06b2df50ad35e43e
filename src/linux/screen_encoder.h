// Turns the 80 x 25 cell screen into the bytes that bring a terminal up to
// date: only the cells and the cursor that changed since the last update,
// built in memory from the terminal's capabilities and sent in one write.
// The screen stands in the middle of a larger terminal; a terminal one row
// short shows 24 of its rows, the first ones or the last ones as it is told.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "linux/terminal_colours.h"
#include "linux/terminal_output.h"
#include "system/platform.h"

namespace tamsel {

class ScreenEncoder {
 public:
  static constexpr int Columns = TextColumns;
  static constexpr int Rows = 25;
  // The fewest rows the screen can be used on: one row short, the screen
  // shows all but its first or its last row.
  static constexpr int MinimumRows = Rows - 1;

  explicit ScreenEncoder(TerminalOutput& terminal) : terminal_(terminal) {}

  // Places the screen on the terminal at the terminal's size now; the next
  // update clears the terminal and sends every cell.
  void Place();
  // Sends the normal look and the cursor shown, and draws nothing more
  // until placed again.
  void End();
  // The terminal goes blank on the next update and every cell is sent.
  void ForgetShown();
  // On a terminal with fewer rows than the screen: its last rows are shown
  // (down to the bottom row) instead of its first ones. A change draws the
  // whole screen anew at the next update.
  void ShowBottom(bool bottom);
  // The terminal cell of the screen's top-left corner, counted from 0; the
  // row is negative when the screen's first rows are above the terminal.
  int OriginRow() const { return originRow_; }
  int OriginColumn() const { return originColumn_; }

  // Sends what changed of 80 x 25 cells (character and attribute) and of
  // the cursor; a hidden cursor is not shown.
  void Present(const std::vector<uint8_t>& cells, BiosCursor cursor, bool cursorHidden,
               bool blink);

 private:
  void Centre();
  void MoveTo(int row, int column);
  void ChangeLook(const CellLook& look);
  void AppendCell(const std::vector<uint8_t>& cells, int row, int column, bool blink);
  void Send();

  TerminalOutput& terminal_;
  bool placed_ = false;
  std::vector<uint8_t> shown_ = std::vector<uint8_t>(size_t{Columns} * Rows * 2);
  bool redrawAll_ = true;
  bool clearFirst_ = true;
  bool showBottom_ = false;
  int originRow_ = 0;
  int originColumn_ = 0;
  bool shownBlink_ = true;
  int shownCursorRow_ = -1;
  int shownCursorColumn_ = -1;
  int shownCursorVisible_ = -1;
  // What the terminal holds now, as far as the encoder knows: its cursor
  // (-1: not known) and the look it writes in (none known: lookKnown_ false).
  int atRow_ = -1;
  int atColumn_ = -1;
  CellLook look_;
  bool lookKnown_ = false;
  std::string out_;
};

}  // namespace tamsel
