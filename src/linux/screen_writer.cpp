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

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>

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
std::string CapabilityText(const char* name) {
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
  raw();
  KeepStopKey(::fileno(tty));
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  started_ = true;
  // COLORS and COLOR_PAIRS are known once colours are started.
  const bool monochrome = NoColourWanted() || !has_colors() || start_color() != OK ||
                          COLORS < 8 || COLOR_PAIRS < 2;
  terminal_.UseFd(::fileno(tty));
  terminal_.Read(monochrome ? 0 : COLORS >= 16 ? 16 : 8);
  // ncurses takes the terminal: its modes, the alternate screen.
  refresh();
  encoder_.Place();
  return true;
}

void ScreenWriter::End() {
  if (!started_) return;
  started_ = false;
  encoder_.End();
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
    terminal_.Write(terminal_.EnterFullScreen());
  } else {
    // A stop that nobody could catch (SIGSTOP) left the program's screen up
    // under the shell's modes: ncurses leaves it and takes it again.
    endwin();
    refresh();
  }
  encoder_.ForgetShown();
}

void ScreenWriter::Resize(int rows, int columns) {
  if (!started_) return;
  resizeterm(rows, columns);
  encoder_.Place();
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

void ScreenWriter::CursesOutput::Read(int colours) {
  colours_ = colours;
  plain_[size_t(Capability::Normal)] = CapabilityText("sgr0");
  plain_[size_t(Capability::Bold)] = CapabilityText("bold");
  plain_[size_t(Capability::Blink)] = CapabilityText("blink");
  plain_[size_t(Capability::Reverse)] = CapabilityText("rev");
  plain_[size_t(Capability::Underline)] = CapabilityText("smul");
  plain_[size_t(Capability::HideCursor)] = CapabilityText("civis");
  plain_[size_t(Capability::ShowCursor)] = CapabilityText("cnorm");
  plain_[size_t(Capability::Clear)] = CapabilityText("clear");
  moveTo_ = CapabilityText("cup");
  foreground_ = CapabilityText("setaf");
  background_ = CapabilityText("setab");
  enterFullScreen_ = CapabilityText("smcup");
  lastCellScrolls_ = Flag("am") && !Flag("xenl");
}

int ScreenWriter::CursesOutput::Rows() const { return LINES; }

int ScreenWriter::CursesOutput::Columns() const { return COLS; }

void ScreenWriter::CursesOutput::Append(std::string& out, Capability capability) const {
  AppendCapability(out, plain_[size_t(capability)]);
}

void ScreenWriter::CursesOutput::AppendMoveTo(std::string& out, int row, int column) const {
  AppendCapability(out, tiparm(moveTo_.c_str(), row, column));
}

void ScreenWriter::CursesOutput::AppendForeground(std::string& out, int colour) const {
  AppendCapability(out, tiparm(foreground_.c_str(), colour));
}

void ScreenWriter::CursesOutput::AppendBackground(std::string& out, int colour) const {
  AppendCapability(out, tiparm(background_.c_str(), colour));
}

void ScreenWriter::CursesOutput::Write(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // a terminal that went away: nothing more to show
    done += static_cast<size_t>(n);
  }
}

}  // namespace tamsel
