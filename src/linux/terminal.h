// The terminal's life cycle: taken for the full-screen mode, given back on
// every way out (normal end, a termination or fatal signal, an exception
// that ends the program, a stop), taken again on continue, followed on
// resize. Signal handlers only note the signal and wake the input's wait;
// the program acts on what they noted at its next poll.
#pragma once

#include <cstdio>
#include <string>

#include "linux/screen_writer.h"
#include "linux/speaker.h"

namespace tamsel {

class Terminal {
 public:
  // Installs the signal handlers (once for the process) and the wake pipe.
  // The speaker is looked for when the terminal is taken and silenced when
  // it is given back.
  Terminal(ScreenWriter& screen, Speaker& speaker);
  ~Terminal();

  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Opens the controlling terminal (/dev/tty), checks that it has at least
  // 80 x 24 cells, then starts the full-screen mode on it and the mouse
  // reports when the terminal has a mouse. The screen is drawn and the keys
  // are read there, so that standard input and output stay free for the
  // caller (a summary that goes into a file or a pipe). On failure nothing
  // has been drawn, the terminal is as it was, and `problem` tells why.
  bool Take(std::string& problem);
  // Gives the terminal back as it was found.
  void GiveBack();
  bool Taken() const { return taken_; }
  bool MouseReports() const { return mouse_; }
  // The controlling terminal's file descriptor, for its keys; -1 until taken.
  int Fd() const { return fd_; }
  // Asks the terminal for mouse reports, when it has a mouse.
  void MouseOn();

  // Acts on the signals noted since the last call: a continue after a stop
  // takes the terminal again, a resize (and a continue) makes the next
  // update draw the whole screen at the new size. Returns the number of a
  // termination signal noted, else 0; true in `redraw` when the screen must
  // be drawn whole now.
  int TakeSignals(bool& redraw);

  // The end of a pipe that a signal makes readable, to end a wait; -1 when
  // there is none.
  static int WakeFd();

  static bool SizeIsEnough(int columns, int rows) {
    return columns >= ScreenWriter::Columns && rows >= ScreenWriter::MinimumRows;
  }

 private:
  ScreenWriter& screen_;
  Speaker& speaker_;
  // Opens /dev/tty once; false, with the reason in `problem`, when the
  // process has no controlling terminal.
  bool Open(std::string& problem);

  std::FILE* tty_ = nullptr;  // the controlling terminal, read and written
  int fd_ = -1;
  bool taken_ = false;
  bool mouse_ = false;
};

}  // namespace tamsel
