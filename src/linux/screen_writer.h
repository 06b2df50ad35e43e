// The only code that knows ncursesw: it starts and ends the full-screen mode
// and sends the cells and the cursor that changed since the last update. The
// 80 x 25 screen stands in the middle of a larger terminal.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "system/platform.h"

namespace tamsel {

class ScreenWriter {
 public:
  static constexpr int Columns = 80;
  static constexpr int Rows = 25;

  // Checks that the terminal's description is known and can place the
  // cursor, then starts the full-screen mode on standard output: raw input,
  // no echo, colours unless NO_COLOR is set or the terminal has too few. On
  // failure nothing has been drawn and `problem` tells why.
  bool Start(std::string& problem);
  // Ends the full-screen mode: the cursor shown, the terminal's modes back.
  void End();
  bool Started() const { return started_; }
  // After a stop: ncurses gives the terminal back once more and its next
  // update takes it again, with the program's modes and the alternate screen.
  void Resume();
  // Follows the terminal's new size; the next update draws every cell.
  void Resize(int rows, int columns);
  bool Monochrome() const { return monochrome_; }
  // The terminal reports mouse events (its description knows the xterm
  // mouse; the Linux console's mouse goes through gpm instead).
  bool HasMouse() const;
  // The terminal cell of the screen's top-left corner, counted from 0.
  int OriginRow() const { return originRow_; }
  int OriginColumn() const { return originColumn_; }

  // Sends what changed of 80 x 25 cells (character and attribute) and of
  // the cursor; a hidden cursor is not shown.
  void Present(const std::vector<uint8_t>& cells, BiosCursor cursor, bool cursorHidden,
               bool blink);
  void Bell();

 private:
  void Centre();
  void DrawCell(const std::vector<uint8_t>& cells, int row, int column, bool blink);
  short PairOf(int foreground, int background);

  bool started_ = false;
  bool monochrome_ = false;
  int colours_ = 16;
  std::vector<uint8_t> shown_ = std::vector<uint8_t>(size_t{Columns} * Rows * 2);
  bool redrawAll_ = true;
  int originRow_ = 0;
  int originColumn_ = 0;
  bool shownBlink_ = true;
  std::vector<std::array<short, 2>> pairs_;  // colour pairs handed out, from pair 1
  int shownCursorRow_ = -1;
  int shownCursorColumn_ = -1;
  int shownCursorVisible_ = -1;
};

// Whether NO_COLOR asks for no colours.
bool NoColourWanted();

}  // namespace tamsel
