#include "linux/screen_writer.h"

// ncursesw needs the wide-character interface before its header.
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <term.h>
// term.h names every terminal capability as a macro; these clash with ours.
#undef columns
#undef lines
#undef buttons

#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "linux/terminal_colours.h"
#include "system/cp437.h"

namespace tamsel {

namespace {

// Wide characters need a UTF-8 locale; the user's one when it is, else C.UTF-8.
void ChooseUtf8Locale() {
  std::setlocale(LC_ALL, "");
  const char* codeset = ::nl_langinfo(CODESET);
  if (codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0) return;
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "en_US.UTF-8");
}

bool CapabilityPresent(const char* text) {
  return text != nullptr && text != reinterpret_cast<char*>(-1) && text[0] != '\0';
}

// The terminal's description is known and can place the cursor anywhere.
// ncurses draws on any terminal it knows, and one without cursor addressing
// (such as "dumb") shows the screen as one unreadable line. The description
// is read apart from ncurses' screen and freed again: a screen that fails to
// start leaves memory behind that nothing can free.
bool TerminalCanAddress(int fd, std::string& problem) {
  const char* term = std::getenv("TERM");
  const std::string name = term != nullptr ? term : "";
  int status = 0;
  if (setupterm(nullptr, fd, &status) != OK) {
    problem = "tamsel: the terminal type \"" + name + "\" is not known.";
    return false;
  }
  char capability[] = "cup";
  const bool addressable = CapabilityPresent(tigetstr(capability));
  del_curterm(cur_term);
  if (!addressable) {
    problem = "tamsel: the terminal type \"" + name +
              "\" cannot place the cursor; a full-screen terminal such as xterm is needed.";
  }
  return addressable;
}

// A string capability of the terminal set up now; empty when it has none.
std::string Capability(const char* name) {
  std::string key(name);
  const char* text = tigetstr(key.data());
  return CapabilityPresent(text) ? std::string(text) : std::string();
}

bool Flag(const char* name) {
  std::string key(name);
  return tigetflag(key.data()) > 0;
}

// Where the terminal's padding routine puts the bytes of a capability.
std::string* paddedOut = nullptr;

int AppendPaddedByte(int byte) {
  paddedOut->push_back(static_cast<char>(byte));
  return byte;
}

// Appends a capability as the terminal must receive it: ncurses' tputs turns
// its padding marks ("$<5>") into the delay or the pad characters that the
// terminal needs, or drops them, instead of their being sent as text.
void AppendCapability(std::string& out, const char* text) {
  if (!CapabilityPresent(text)) return;
  paddedOut = &out;
  tputs(text, 1, AppendPaddedByte);
  paddedOut = nullptr;
}

void AppendCapability(std::string& out, const std::string& text) {
  AppendCapability(out, text.c_str());
}

bool SameVideo(const CellLook& a, const CellLook& b) {
  return a.bold == b.bold && a.blink == b.blink && a.reverse == b.reverse &&
         a.underline == b.underline;
}

// Raw input hands every key to the program, Ctrl-C too. Only the terminal's
// stop key (Ctrl-Z) keeps its signal, so that the program can be stopped and
// continued as a shell's job; ncurses keeps these modes as the program's.
void KeepStopKey(int fd) {
  struct termios modes {};
  if (::tcgetattr(fd, &modes) != 0) return;
  modes.c_lflag |= ISIG;
  modes.c_cc[VINTR] = _POSIX_VDISABLE;
  modes.c_cc[VQUIT] = _POSIX_VDISABLE;
  if (::tcsetattr(fd, TCSADRAIN, &modes) == 0) def_prog_mode();
}

}  // namespace

bool NoColourWanted() {
  const char* value = std::getenv("NO_COLOR");
  return value != nullptr && value[0] != '\0';
}

bool ScreenWriter::Start(std::FILE* tty, std::string& problem) {
  // The size is the terminal's own, asked of the kernel: COLUMNS and LINES
  // left in the environment by a shell or a script need not be the size the
  // terminal has, and a screen placed by them is shifted, wrapped or cut.
  // Without the second call ncurses would take the size from the terminal's
  // description instead.
  use_env(FALSE);
  use_tioctl(TRUE);
  if (!TerminalCanAddress(::fileno(tty), problem)) return false;
  ChooseUtf8Locale();
  // Only this program reads the input; ncurses just draws.
  SCREEN* screen = newterm(nullptr, tty, tty);
  if (screen == nullptr) {
    const char* term = std::getenv("TERM");
    problem = std::string("tamsel: the terminal type \"") + (term != nullptr ? term : "") +
              "\" is not known.";
    return false;
  }
  set_term(screen);
  fd_ = ::fileno(tty);
  raw();
  KeepStopKey(fd_);
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  started_ = true;
  // COLORS and COLOR_PAIRS are known once colours are started.
  monochrome_ = NoColourWanted() || !has_colors() || start_color() != OK || COLORS < 8 ||
                COLOR_PAIRS < 2;
  colours_ = !monochrome_ && COLORS >= 16 ? 16 : 8;
  caps_.moveTo = Capability("cup");
  caps_.normal = Capability("sgr0");
  caps_.bold = Capability("bold");
  caps_.blink = Capability("blink");
  caps_.reverse = Capability("rev");
  caps_.underline = Capability("smul");
  caps_.foreground = Capability("setaf");
  caps_.background = Capability("setab");
  caps_.hideCursor = Capability("civis");
  caps_.showCursor = Capability("cnorm");
  caps_.clear = Capability("clear");
  caps_.enterFullScreen = Capability("smcup");
  caps_.lastCellScrolls = Flag("am") && !Flag("xenl");
  // ncurses takes the terminal: its modes, the alternate screen.
  refresh();
  Centre();
  ForgetShown();
  return true;
}

void ScreenWriter::End() {
  if (!started_) return;
  started_ = false;
  out_.clear();
  AppendCapability(out_, caps_.normal);
  AppendCapability(out_, caps_.showCursor);
  Send();
  endwin();
}

void ScreenWriter::Resume(bool givenBack) {
  if (!started_) return;
  if (givenBack) {
    // Taken again as ncurses took it, the program's modes and the alternate
    // screen, and nothing left twice: leaving the alternate screen once more
    // would put the cursor back where the program started, above what the
    // shell wrote meanwhile, and the summary would be written over that.
    reset_prog_mode();
    out_ = caps_.enterFullScreen;
    Send();
  } else {
    // A stop that nobody could catch (SIGSTOP) left the program's screen up
    // under the shell's modes: ncurses leaves it and takes it again.
    endwin();
    refresh();
  }
  ForgetShown();
}

void ScreenWriter::Resize(int rows, int columns) {
  if (!started_) return;
  resizeterm(rows, columns);
  Centre();
  ForgetShown();
}

void ScreenWriter::ForgetShown() {
  redrawAll_ = true;
  clearFirst_ = true;
  shownCursorVisible_ = -1;
  shownCursorRow_ = -1;
  shownCursorColumn_ = -1;
  atRow_ = -1;
  atColumn_ = -1;
  lookKnown_ = false;
}

bool ScreenWriter::HasMouse() const {
  const char* term = std::getenv("TERM");
  if (term != nullptr && std::strncmp(term, "linux", 5) == 0) return false;
  char name[] = "kmous";
  if (CapabilityPresent(tigetstr(name))) return true;
  return term != nullptr && (std::strncmp(term, "xterm", 5) == 0 ||
                             std::strncmp(term, "tmux", 4) == 0 ||
                             std::strncmp(term, "screen", 6) == 0);
}

void ScreenWriter::Bell() {
  if (started_) beep();
}

void ScreenWriter::ShowBottom(bool bottom) {
  if (bottom == showBottom_) return;
  showBottom_ = bottom;
  if (!started_) return;
  const int before = originRow_;
  Centre();
  if (originRow_ != before) ForgetShown();
}

void ScreenWriter::Centre() {
  // A terminal too short shows the screen's first rows, or its last ones.
  originRow_ = LINES >= Rows ? (LINES - Rows) / 2 : (showBottom_ ? LINES - Rows : 0);
  originColumn_ = std::max(0, (COLS - Columns) / 2);
}

void ScreenWriter::MoveTo(int row, int column) {
  if (row == atRow_ && column == atColumn_) return;
  AppendCapability(out_, tiparm(caps_.moveTo.c_str(), originRow_ + row, originColumn_ + column));
  atRow_ = row;
  atColumn_ = column;
}

// Only what differs from the look the terminal writes in now is sent: the
// colours alone when the video attributes stay, else everything anew.
void ScreenWriter::ChangeLook(const CellLook& look) {
  const bool colourOnly = lookKnown_ && SameVideo(look, look_) && look.foreground >= 0 &&
                          look.background >= 0 && look_.foreground >= 0 && look_.background >= 0;
  if (colourOnly && look.foreground == look_.foreground && look.background == look_.background) {
    return;
  }
  if (!colourOnly) {
    AppendCapability(out_, caps_.normal);
    if (look.bold) AppendCapability(out_, caps_.bold);
    if (look.blink) AppendCapability(out_, caps_.blink);
    if (look.reverse) AppendCapability(out_, caps_.reverse);
    if (look.underline) AppendCapability(out_, caps_.underline);
  }
  if (!monochrome_) {
    if (look.foreground >= 0 && (!colourOnly || look.foreground != look_.foreground)) {
      AppendCapability(out_, tiparm(caps_.foreground.c_str(), look.foreground));
    }
    if (look.background >= 0 && (!colourOnly || look.background != look_.background)) {
      AppendCapability(out_, tiparm(caps_.background.c_str(), look.background));
    }
  }
  look_ = look;
  lookKnown_ = true;
}

void ScreenWriter::AppendCell(const std::vector<uint8_t>& cells, int row, int column, bool blink) {
  // A terminal that scrolls when its last cell is written keeps that cell.
  if (caps_.lastCellScrolls && originRow_ + row == LINES - 1 && originColumn_ + column == COLS - 1) {
    return;
  }
  const size_t at = (size_t(row) * Columns + size_t(column)) * 2;
  const uint8_t character = cells[at];
  const uint8_t attribute = cells[at + 1];
  CellLook look = monochrome_ ? MonochromeLook(attribute, blink) : ColourLook(attribute, blink, colours_);
  if (monochrome_) look.foreground = look.background = -1;
  MoveTo(row, column);
  ChangeLook(look);
  AppendUtf8(out_, look.invisible ? U' ' : Cp437ToUnicode(character));
  // At the terminal's right edge the cursor's place is not certain.
  atColumn_ = originColumn_ + column + 1 < COLS ? column + 1 : -1;
}

void ScreenWriter::Send() {
  size_t done = 0;
  while (done < out_.size()) {
    const ssize_t n = ::write(fd_, out_.data() + done, out_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // a terminal that went away: nothing more to show
    done += static_cast<size_t>(n);
  }
  out_.clear();
}

void ScreenWriter::Present(const std::vector<uint8_t>& cells, BiosCursor cursor,
                           bool cursorHidden, bool blink) {
  if (!started_ || cells.size() < shown_.size()) return;
  if (shownBlink_ != blink) {
    shownBlink_ = blink;
    redrawAll_ = true;
  }
  // The screen's rows from firstRow up to (not including) rows are on the
  // terminal.
  const int firstRow = std::max(0, -originRow_);
  const int rows = std::min(LINES - originRow_, Rows);
  const int columns = std::min(COLS - originColumn_, Columns);
  if (clearFirst_) {
    // The margins around a centred screen are blank in the default colours.
    AppendCapability(out_, caps_.normal);
    AppendCapability(out_, caps_.clear);
    lookKnown_ = false;
    atRow_ = atColumn_ = -1;
    clearFirst_ = false;
  }
  if (redrawAll_ || std::memcmp(shown_.data(), cells.data(), shown_.size()) != 0) {
    for (int row = firstRow; row < rows; ++row) {
      for (int column = 0; column < columns; ++column) {
        const size_t at = (size_t(row) * Columns + size_t(column)) * 2;
        if (!redrawAll_ && shown_[at] == cells[at] && shown_[at + 1] == cells[at + 1]) continue;
        AppendCell(cells, row, column, blink);
      }
    }
    std::copy_n(cells.begin(), shown_.size(), shown_.begin());
    redrawAll_ = false;
  }
  const bool hidden =
      cursorHidden || cursor.row < firstRow || cursor.row >= rows || cursor.column >= columns;
  const int visible = hidden ? 0 : 1;
  if (visible != shownCursorVisible_) {
    AppendCapability(out_, hidden ? caps_.hideCursor : caps_.showCursor);
    shownCursorVisible_ = visible;
  }
  if (!hidden && (!out_.empty() || cursor.row != shownCursorRow_ ||
                  cursor.column != shownCursorColumn_)) {
    MoveTo(cursor.row, cursor.column);
    shownCursorRow_ = cursor.row;
    shownCursorColumn_ = cursor.column;
  }
  Send();
}

}  // namespace tamsel
