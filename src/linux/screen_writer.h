// The only code that knows ncursesw and the terminal's description: ncurses
// starts and ends the full-screen mode (the terminal's modes, the alternate
// screen), and the terminal's capabilities, size and colours are read from
// it for the screen's encoder, which sends the cells and the cursor that
// changed since the last update.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "linux/screen_encoder.h"
#include "linux/terminal_output.h"
#include "system/platform.h"

namespace tamsel {

class ScreenWriter {
 public:
  static constexpr int Columns = ScreenEncoder::Columns;
  static constexpr int Rows = ScreenEncoder::Rows;
  static constexpr int MinimumRows = ScreenEncoder::MinimumRows;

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
  bool Monochrome() const { return terminal_.Colours() == 0; }
  // The terminal reports mouse events (its description knows the xterm
  // mouse; the Linux console's mouse goes through gpm instead).
  bool HasMouse() const;
  // On a terminal with fewer rows than the screen: its last rows are shown
  // (down to the bottom row) instead of its first ones. A change draws the
  // whole screen anew at the next update.
  void ShowBottom(bool bottom) { encoder_.ShowBottom(bottom); }
  // The terminal cell of the screen's top-left corner, counted from 0; the
  // row is negative when the screen's first rows are above the terminal.
  int OriginRow() const { return encoder_.OriginRow(); }
  int OriginColumn() const { return encoder_.OriginColumn(); }

  // Sends what changed of 80 x 25 cells (character and attribute) and of
  // the cursor; a hidden cursor is not shown.
  void Present(const std::vector<uint8_t>& cells, BiosCursor cursor, bool cursorHidden,
               bool blink) {
    encoder_.Present(cells, cursor, cursorHidden, blink);
  }
  void Bell();

 private:
  // The terminal set up by ncurses, as the encoder sees it.
  class CursesOutput final : public TerminalOutput {
   public:
    // Reads the capabilities of the terminal set up now, with `colours`
    // colours (0: monochrome).
    void Read(int colours);
    // The capability that takes the terminal into the full-screen mode.
    const std::string& EnterFullScreen() const { return enterFullScreen_; }
    void UseFd(int fd) { fd_ = fd; }

    int Rows() const override;
    int Columns() const override;
    int Colours() const override { return colours_; }
    bool LastCellScrolls() const override { return lastCellScrolls_; }
    void Append(std::string& out, Capability capability) const override;
    void AppendMoveTo(std::string& out, int row, int column) const override;
    void AppendForeground(std::string& out, int colour) const override;
    void AppendBackground(std::string& out, int colour) const override;
    void Write(const std::string& bytes) override;

   private:
    int fd_ = -1;  // the terminal drawn on
    int colours_ = 16;
    // The capabilities without parameters, in the order of Capability.
    std::array<std::string, size_t(Capability::Clear) + 1> plain_;
    std::string moveTo_, foreground_, background_, enterFullScreen_;
    bool lastCellScrolls_ = false;  // writing the bottom-right cell scrolls
  };

  bool started_ = false;
  CursesOutput terminal_;
  ScreenEncoder encoder_{terminal_};
};

// Whether NO_COLOR asks for no colours.
bool NoColourWanted();

}  // namespace tamsel
