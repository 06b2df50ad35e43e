// The terminal as the screen's encoder sees it: its size, how many colours
// it shows, the bytes of the few capabilities the encoder draws with, and a
// way to send bytes. The encoder asks nothing else of the terminal, so a
// terminal library stays behind one implementation and the encoder's bytes
// can be checked against a terminal whose capabilities are known strings.
#pragma once

#include <string>

namespace tamsel {

class TerminalOutput {
 public:
  // The capabilities that take no parameter.
  enum class Capability { Normal, Bold, Blink, Reverse, Underline, HideCursor, ShowCursor, Clear };

  virtual ~TerminalOutput() = default;

  // The terminal's size in cells now.
  virtual int Rows() const = 0;
  virtual int Columns() const = 0;
  // The colours the screen is drawn in: 16, 8 (the bright ones shown
  // through bold), or 0 for a monochrome display's video attributes.
  virtual int Colours() const = 0;
  // Writing the bottom-right cell scrolls the terminal.
  virtual bool LastCellScrolls() const = 0;

  // Each appends to `out` a capability's bytes as the terminal must receive
  // them (padding resolved), or nothing when the terminal has none.
  virtual void Append(std::string& out, Capability capability) const = 0;
  // The cursor to a cell of the terminal, counted from 0.
  virtual void AppendMoveTo(std::string& out, int row, int column) const = 0;
  // An ANSI colour, 0 to 15.
  virtual void AppendForeground(std::string& out, int colour) const = 0;
  virtual void AppendBackground(std::string& out, int colour) const = 0;

  // Sends the bytes, all of them unless the terminal has gone.
  virtual void Write(const std::string& bytes) = 0;
};

}  // namespace tamsel
