// The only code that knows ncursesw and the terminal's description: ncurses
// starts and ends the full-screen mode (the terminal's modes, the alternate
// screen), and the writer sends the cells and the cursor that changed since
// the last update itself, built in memory from the terminal's capabilities
// and written in one piece. The 80 x 25 screen stands in the middle of a
// larger terminal; a terminal one row short shows 24 of its rows, the first
// ones or the last ones as the platform is told.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "linux/terminal_colours.h"
#include "system/platform.h"

namespace tamsel {

class ScreenWriter {
 public:
  static constexpr int Columns = TextColumns;
  static constexpr int Rows = 25;
  // The fewest rows the screen can be used on: one row short, the screen
  // shows all but its first or its last row.
  static constexpr int MinimumRows = Rows - 1;

  // Checks that the terminal's description is known and can place the
  // cursor, then starts the full-screen mode on the terminal `tty` (opened
  // for reading and writing): raw input, no echo, colours unless NO_COLOR is
  // set or the terminal has too few. On failure nothing has been drawn and
  // `problem` tells why.
  bool Start(std::FILE* tty, std::string& problem);
  // Ends the full-screen mode: the cursor shown, the terminal's modes back.
  void End();
  bool Started() const { return started_; }
  // After a stop: the full-screen mode is taken again, with the program's
  // modes and the alternate screen. `givenBack`: the stop gave the terminal
  // back already, and the cursor's place on the main screen is the shell's.
  void Resume(bool givenBack);
  // Follows the terminal's new size; the next update draws every cell.
  void Resize(int rows, int columns);
  bool Monochrome() const { return monochrome_; }
  // The terminal reports mouse events (its description knows the xterm
  // mouse; the Linux console's mouse goes through gpm instead).
  bool HasMouse() const;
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
  void Bell();

 private:
  // The capabilities the writer draws with, read once the terminal is set up.
  struct Capabilities {
    std::string moveTo, normal, bold, blink, reverse, underline, foreground, background,
        hideCursor, showCursor, clear, enterFullScreen;
    bool lastCellScrolls = false;  // writing the bottom-right cell scrolls
  };

  void Centre();
  // The whole terminal goes blank on the next update and every cell is sent.
  void ForgetShown();
  void MoveTo(int row, int column);
  void ChangeLook(const CellLook& look);
  void AppendCell(const std::vector<uint8_t>& cells, int row, int column, bool blink);
  void Send();

  int fd_ = -1;  // the terminal drawn on
  bool started_ = false;
  bool monochrome_ = false;
  int colours_ = 16;
  Capabilities caps_;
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
  // What the terminal holds now, as far as the writer knows: its cursor
  // (-1: not known) and the look it writes in (none known: lookKnown_ false).
  int atRow_ = -1;
  int atColumn_ = -1;
  CellLook look_;
  bool lookKnown_ = false;
  std::string out_;
};

// Whether NO_COLOR asks for no colours.
bool NoColourWanted();

}  // namespace tamsel
