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
#include <unistd.h>

#include <algorithm>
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
bool TerminalCanAddress(std::string& problem) {
  const char* term = std::getenv("TERM");
  const std::string name = term != nullptr ? term : "";
  int status = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) {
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

}  // namespace

bool NoColourWanted() {
  const char* value = std::getenv("NO_COLOR");
  return value != nullptr && value[0] != '\0';
}

bool ScreenWriter::Start(std::string& problem) {
  if (!TerminalCanAddress(problem)) return false;
  ChooseUtf8Locale();
  // Only this program reads the input; ncurses just draws.
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    const char* term = std::getenv("TERM");
    problem = std::string("tamsel: the terminal type \"") + (term != nullptr ? term : "") +
              "\" is not known.";
    return false;
  }
  set_term(screen);
  raw();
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
  pairs_.clear();
  Centre();
  erase();
  redrawAll_ = true;
  shownCursorVisible_ = -1;
  return true;
}

void ScreenWriter::End() {
  if (!started_) return;
  started_ = false;
  curs_set(1);
  endwin();
}

void ScreenWriter::Resume() {
  if (!started_) return;
  endwin();
  refresh();
}

void ScreenWriter::Resize(int rows, int columns) {
  if (!started_) return;
  resizeterm(rows, columns);
  Centre();
  erase();
  clearok(curscr, TRUE);
  redrawAll_ = true;
  shownCursorVisible_ = -1;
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

void ScreenWriter::Centre() {
  originRow_ = std::max(0, (LINES - Rows) / 2);
  originColumn_ = std::max(0, (COLS - Columns) / 2);
}

short ScreenWriter::PairOf(int foreground, int background) {
  for (size_t i = 0; i < pairs_.size(); ++i) {
    if (pairs_[i][0] == foreground && pairs_[i][1] == background) return static_cast<short>(i + 1);
  }
  if (static_cast<int>(pairs_.size()) + 1 >= COLOR_PAIRS || pairs_.size() >= 32000) return 0;
  pairs_.push_back({static_cast<short>(foreground), static_cast<short>(background)});
  const auto pair = static_cast<short>(pairs_.size());
  init_pair(pair, static_cast<short>(foreground), static_cast<short>(background));
  return pair;
}

void ScreenWriter::DrawCell(const std::vector<uint8_t>& cells, int row, int column, bool blink) {
  const size_t at = (size_t(row) * Columns + size_t(column)) * 2;
  const uint8_t character = cells[at];
  const uint8_t attribute = cells[at + 1];
  const CellLook look =
      monochrome_ ? MonochromeLook(attribute, blink) : ColourLook(attribute, blink, colours_);
  attr_t attrs = A_NORMAL;
  if (look.bold) attrs |= A_BOLD;
  if (look.blink) attrs |= A_BLINK;
  if (look.reverse) attrs |= A_REVERSE;
  if (look.underline) attrs |= A_UNDERLINE;
  short pair = 0;
  if (!monochrome_) pair = PairOf(look.foreground, look.background);
  wchar_t text[2] = {static_cast<wchar_t>(look.invisible ? U' ' : Cp437ToUnicode(character)), 0};
  cchar_t cell;
  setcchar(&cell, text, attrs, pair, nullptr);
  mvadd_wch(originRow_ + row, originColumn_ + column, &cell);
}

void ScreenWriter::Present(const std::vector<uint8_t>& cells, BiosCursor cursor,
                           bool cursorHidden, bool blink) {
  if (!started_ || cells.size() < shown_.size()) return;
  if (shownBlink_ != blink) {
    shownBlink_ = blink;
    redrawAll_ = true;
  }
  const int rows = std::min(LINES - originRow_, Rows);
  const int columns = std::min(COLS - originColumn_, Columns);
  bool changed = false;
  if (redrawAll_ || std::memcmp(shown_.data(), cells.data(), shown_.size()) != 0) {
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < columns; ++column) {
        const size_t at = (size_t(row) * Columns + size_t(column)) * 2;
        if (!redrawAll_ && shown_[at] == cells[at] && shown_[at + 1] == cells[at + 1]) continue;
        DrawCell(cells, row, column, blink);
        changed = true;
      }
    }
    std::copy_n(cells.begin(), shown_.size(), shown_.begin());
    redrawAll_ = false;
  }
  const bool hidden = cursorHidden || cursor.row >= rows || cursor.column >= columns;
  const int visible = hidden ? 0 : 1;
  if (visible != shownCursorVisible_) {
    curs_set(visible);
    shownCursorVisible_ = visible;
    changed = true;
  }
  if (!hidden && (cursor.row != shownCursorRow_ || cursor.column != shownCursorColumn_)) {
    changed = true;
  }
  if (!changed) return;
  if (!hidden) {
    move(originRow_ + cursor.row, originColumn_ + cursor.column);
    shownCursorRow_ = cursor.row;
    shownCursorColumn_ = cursor.column;
  }
  refresh();
}

}  // namespace tamsel
