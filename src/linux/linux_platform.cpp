#include "linux/linux_platform.h"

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

#include <fcntl.h>
#include <langinfo.h>
#include <linux/kd.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "linux/terminal_colours.h"
#include "system/cp437.h"

namespace tamsel {

namespace {

constexpr uint64_t DayMs = 24ull * 3600 * 1000;
constexpr uint8_t CursorOff = 0x20;
constexpr size_t TypeAheadLimit = 256;
constexpr long SpeakerClock = 1193180;  // the PC timer's input clock, Hz

// Mouse reporting: button-event tracking (presses, releases, drags with a
// button held) in the SGR form.
constexpr char MouseOn[] = "\033[?1002h\033[?1006h";
constexpr char MouseOff[] = "\033[?1006l\033[?1002l";
// What a fatal signal sends when there is no time for ncurses: mouse off,
// normal video, cursor shown, main screen back.
constexpr char EmergencyReset[] = "\033[?1006l\033[?1002l\033[0m\033[?25h\033[?1049l\r\n";

// State that the signal handlers reach.
volatile sig_atomic_t terminationSignal = 0;  // the number of the signal to end
volatile sig_atomic_t resizeSignal = 0;
volatile sig_atomic_t continuedSignal = 0;
volatile sig_atomic_t terminalTaken = 0;
int wakePipe[2] = {-1, -1};
struct termios savedModes;
bool savedModesValid = false;
LinuxPlatform* openPlatform = nullptr;

void WriteAll(int fd, const char* text, size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, text, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    length -= static_cast<size_t>(n);
  }
}

void Wake() {
  if (wakePipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(wakePipe[1], &byte, 1);
  }
}

void OnTermination(int signal) {
  terminationSignal = signal;
  Wake();
}

void OnResize(int) {
  resizeSignal = 1;
  Wake();
}

// Sets the handler of a signal, with the given flags.
void Handle(int signal, void (*handler)(int), int flags = 0) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = handler;
  action.sa_flags = flags;
  ::sigaction(signal, &action, nullptr);
}

// Gives the terminal back as it was found, with async-signal-safe calls
// only: mouse off, normal video, cursor shown, main screen, the modes saved.
void GiveTerminalBackNow() {
  WriteAll(STDOUT_FILENO, EmergencyReset, sizeof EmergencyReset - 1);
  if (savedModesValid) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &savedModes);
}

// Continued after a stop, by either signal: the terminal is taken again and
// the screen drawn whole at the next poll.
void OnContinue(int) {
  continuedSignal = 1;
  Wake();
}

// A stop asked for (Ctrl-Z, SIGTSTP): the terminal is given back, then the
// process stops as the signal's default would stop it. It goes on here when
// continued.
void OnStop(int) {
  const int savedErrno = errno;
  if (terminalTaken) GiveTerminalBackNow();
  ::signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  ::raise(SIGTSTP);
  Handle(SIGTSTP, OnStop);
  OnContinue(SIGCONT);
  errno = savedErrno;
}

// A fatal signal: the terminal is put back with async-signal-safe calls, then
// the signal takes its default course.
void OnFatal(int signal) {
  if (terminalTaken) {
    GiveTerminalBackNow();
    terminalTaken = 0;
  }
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void RestoreAtExit() {
  if (openPlatform != nullptr) openPlatform->CloseTerminal();
}

std::terminate_handler previousTerminate = nullptr;

void RestoreOnTerminate() {
  RestoreAtExit();
  if (previousTerminate != nullptr) previousTerminate();
  std::abort();
}

void InstallSignalHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  if (::pipe(wakePipe) == 0) {
    for (int fd : wakePipe) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
      ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  for (int s : {SIGTERM, SIGHUP, SIGINT}) Handle(s, OnTermination);
  Handle(SIGWINCH, OnResize);
  // Installed before ncurses starts, which then leaves the stop to us.
  Handle(SIGTSTP, OnStop);
  Handle(SIGCONT, OnContinue);
  for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT}) Handle(s, OnFatal, SA_RESETHAND);
  Handle(SIGPIPE, SIG_IGN);
  // Writing past a file-size limit then fails with EFBIG, which the file
  // operations report, instead of killing the program with the terminal taken.
  Handle(SIGXFSZ, SIG_IGN);
  std::atexit(RestoreAtExit);
  previousTerminate = std::set_terminate(RestoreOnTerminate);
}

uint64_t MonotonicMs() {
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1000000;
}

uint64_t LocalTimeOfDayMs() {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  struct tm local {};
  const time_t seconds = now.tv_sec;
  ::localtime_r(&seconds, &local);
  return ((uint64_t(local.tm_hour) * 60 + uint64_t(local.tm_min)) * 60 + uint64_t(local.tm_sec)) *
             1000 +
         uint64_t(now.tv_nsec) / 1000000;
}

// The driver's position of a 1-based cell (its top-left pixel), kept within
// the limits however far off the report lies.
uint16_t PixelOfCell(int cell, uint16_t min, uint16_t max) {
  const int64_t pixel = (int64_t{std::max(cell, 1)} - 1) * 8;
  return static_cast<uint16_t>(std::clamp<int64_t>(pixel, min, max));
}

bool EnvironmentSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

// The terminal's size from the kernel; false when it is not a terminal.
bool TerminalSize(int fd, int& columns, int& rows) {
  struct winsize size {};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0) return false;
  columns = size.ws_col;
  rows = size.ws_row;
  return true;
}

// Wide characters need a UTF-8 locale; the user's one when it is, else C.UTF-8.
void ChooseUtf8Locale() {
  std::setlocale(LC_ALL, "");
  const char* codeset = ::nl_langinfo(CODESET);
  if (codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0) return;
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "en_US.UTF-8");
}

// The terminal reports mouse events when its description knows the xterm
// mouse; the Linux console's mouse goes through gpm instead.
bool TerminalHasMouse() {
  const char* term = std::getenv("TERM");
  if (term != nullptr && std::strncmp(term, "linux", 5) == 0) return false;
  char name[] = "kmous";
  const char* kmous = tigetstr(name);
  if (kmous != nullptr && kmous != reinterpret_cast<char*>(-1) && kmous[0] != '\0') return true;
  return term != nullptr && (std::strncmp(term, "xterm", 5) == 0 ||
                             std::strncmp(term, "tmux", 4) == 0 ||
                             std::strncmp(term, "screen", 6) == 0);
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
  const char* cursorAddress = tigetstr(capability);
  const bool addressable = cursorAddress != nullptr &&
                           cursorAddress != reinterpret_cast<char*>(-1) && cursorAddress[0] != '\0';
  del_curterm(cur_term);
  if (!addressable) {
    problem = "tamsel: the terminal type \"" + name +
              "\" cannot place the cursor; a full-screen terminal such as xterm is needed.";
  }
  return addressable;
}

}  // namespace

LinuxPlatform::LinuxPlatform(std::filesystem::path folder)
    : LinuxPlatform(STDIN_FILENO, DriveSetup::FromEnvironment(), std::move(folder)) {}

LinuxPlatform::LinuxPlatform(int inputFd, const DriveSetup& drives, std::filesystem::path folder)
    : LinuxSystem(drives, std::move(folder)),
      inputFd_(inputFd),
      video_(size_t{Columns} * Rows * 2),
      work_(size_t{Columns} * Rows * 2),
      shown_(size_t{Columns} * Rows * 2),
      startMs_(MonotonicMs()),
      startOfDayMs_(LocalTimeOfDayMs()) {
  for (size_t i = 0; i < video_.size(); i += 2) {
    video_[i] = ' ';
    video_[i + 1] = 0x07;
  }
  monochrome_ = EnvironmentSet("NO_COLOR");
  InstallSignalHandlers();
}

LinuxPlatform::~LinuxPlatform() { CloseTerminal(); }

uint64_t LinuxPlatform::NowMs() const { return MonotonicMs(); }

// ---------------- Terminal ----------------

bool LinuxPlatform::OpenTerminal(std::string& problem) {
  if (open_) return true;
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    problem = "tamsel: standard input and output must be a terminal.";
    return false;
  }
  int columns = 0, rows = 0;
  if (TerminalSize(STDOUT_FILENO, columns, rows) && !SizeIsEnough(columns, rows)) {
    problem = "tamsel: the terminal is " + std::to_string(columns) + " x " + std::to_string(rows) +
              "; it needs at least " + std::to_string(Columns) + " columns and " +
              std::to_string(Rows) + " rows.";
    return false;
  }
  if (!TerminalCanAddress(problem)) return false;
  ChooseUtf8Locale();
  savedModesValid = ::tcgetattr(STDIN_FILENO, &savedModes) == 0;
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
  terminalTaken = 1;
  open_ = true;
  openPlatform = this;

  // COLORS and COLOR_PAIRS are known once colours are started.
  monochrome_ = EnvironmentSet("NO_COLOR") || !has_colors() || start_color() != OK ||
                COLORS < 8 || COLOR_PAIRS < 2;
  colours_ = !monochrome_ && COLORS >= 16 ? 16 : 8;
  pairs_.clear();
  mouseAvailable_ = TerminalHasMouse();
  if (::ioctl(STDOUT_FILENO, KIOCSOUND, 0) == 0) speakerFd_ = STDOUT_FILENO;

  Centre();
  erase();
  redrawAll_ = true;
  shownCursorVisible_ = -1;
  Present();
  if (mouseAvailable_) {
    std::fflush(stdout);
    WriteAll(STDOUT_FILENO, MouseOn, sizeof MouseOn - 1);
  }
  return true;
}

void LinuxPlatform::CloseTerminal() {
  if (!open_) return;
  open_ = false;
  if (openPlatform == this) openPlatform = nullptr;
  if (speakerFd_ >= 0) ::ioctl(speakerFd_, KIOCSOUND, 0);
  speakerSounding_ = false;
  std::fflush(stdout);
  if (mouseAvailable_) WriteAll(STDOUT_FILENO, MouseOff, sizeof MouseOff - 1);
  curs_set(1);
  endwin();
  std::fflush(stdout);
  terminalTaken = 0;
}

void LinuxPlatform::Centre() {
  originRow_ = std::max(0, (LINES - Rows) / 2);
  originColumn_ = std::max(0, (COLS - Columns) / 2);
}

short LinuxPlatform::PairOf(int foreground, int background) {
  for (size_t i = 0; i < pairs_.size(); ++i) {
    if (pairs_[i][0] == foreground && pairs_[i][1] == background) return static_cast<short>(i + 1);
  }
  if (static_cast<int>(pairs_.size()) + 1 >= COLOR_PAIRS || pairs_.size() >= 32000) return 0;
  pairs_.push_back({static_cast<short>(foreground), static_cast<short>(background)});
  const auto pair = static_cast<short>(pairs_.size());
  init_pair(pair, static_cast<short>(foreground), static_cast<short>(background));
  return pair;
}

void LinuxPlatform::DrawCell(int row, int column) {
  const size_t at = (size_t(row) * Columns + size_t(column)) * 2;
  const uint8_t character = video_[at];
  const uint8_t attribute = video_[at + 1];
  const CellLook look =
      monochrome_ ? MonochromeLook(attribute, blink_) : ColourLook(attribute, blink_, colours_);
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

void LinuxPlatform::Present() {
  if (!open_) return;
  if (shownBlink_ != blink_) {
    shownBlink_ = blink_;
    redrawAll_ = true;
  }
  const int rows = std::min(LINES - originRow_, Rows);
  const int columns = std::min(COLS - originColumn_, Columns);
  bool changed = false;
  if (redrawAll_ || std::memcmp(shown_.data(), video_.data(), video_.size()) != 0) {
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < columns; ++column) {
        const size_t at = (size_t(row) * Columns + size_t(column)) * 2;
        if (!redrawAll_ && shown_[at] == video_[at] && shown_[at + 1] == video_[at + 1]) continue;
        DrawCell(row, column);
        changed = true;
      }
    }
    shown_ = video_;
    redrawAll_ = false;
  }
  const bool hidden = (cursorStart_ & CursorOff) != 0 || (cursorStart_ == 0 && cursorEnd_ == 0) ||
                      cursorRow_ >= rows || cursorColumn_ >= columns;
  const int visible = hidden ? 0 : 1;
  if (visible != shownCursorVisible_) {
    curs_set(visible);
    shownCursorVisible_ = visible;
    changed = true;
  }
  if (!hidden && (cursorRow_ != shownCursorRow_ || cursorColumn_ != shownCursorColumn_)) {
    changed = true;
  }
  if (!changed) return;
  if (!hidden) {
    move(originRow_ + cursorRow_, originColumn_ + cursorColumn_);
    shownCursorRow_ = cursorRow_;
    shownCursorColumn_ = cursorColumn_;
  }
  refresh();
}

// ---------------- Signals ----------------

void LinuxPlatform::HandleSignals() {
  if (continuedSignal) {
    continuedSignal = 0;
    if (open_) {
      // Whatever the stop left (given back by us, or by the shell after a
      // SIGSTOP that nobody could catch), ncurses gives it back once more
      // and its next update takes the terminal again: the program's modes
      // and the alternate screen. The mouse follows, and the resize below
      // draws the whole screen at the size the terminal has now.
      endwin();
      refresh();
      if (mouseAvailable_) {
        std::fflush(stdout);
        WriteAll(STDOUT_FILENO, MouseOn, sizeof MouseOn - 1);
      }
      resizeSignal = 1;
    }
  }
  if (resizeSignal) {
    resizeSignal = 0;
    int columns = 0, rows = 0;
    if (open_ && TerminalSize(STDOUT_FILENO, columns, rows)) {
      resizeterm(rows, columns);
      Centre();
      erase();
      clearok(curscr, TRUE);
      redrawAll_ = true;
      shownCursorVisible_ = -1;
      Present();
    }
  }
  if (terminationSignal || inputClosed_) {
    endingSignal_ = terminationSignal;
    terminationSignal = 0;
    inputClosed_ = false;
    if (terminate_ != nullptr) terminate_();
    Exit(0);
  }
}

// ---------------- Input ----------------

void LinuxPlatform::ReadInput(int timeoutMs) {
  for (bool first = true;; first = false) {
    struct pollfd fds[2] = {{inputFd_, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
    const nfds_t count = wakePipe[0] >= 0 ? 2 : 1;
    const int ready = ::poll(fds, count, first ? timeoutMs : 0);
    lastPollMs_ = NowMs();
    if (ready <= 0) break;
    if (count == 2 && (fds[1].revents & POLLIN)) {
      char drain[64];
      while (::read(wakePipe[0], drain, sizeof drain) > 0) {
      }
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char bytes[4096];
      const ssize_t n = ::read(inputFd_, bytes, sizeof bytes);
      if (n > 0) {
        decoder_.Feed(std::string_view(bytes, static_cast<size_t>(n)), NowMs());
        if (static_cast<size_t>(n) == sizeof bytes) continue;
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        inputClosed_ = open_;  // the terminal went away
      }
    }
    break;
  }
  InputEvent event;
  while (decoder_.Next(event, NowMs())) events_.push_back(event);
}

void LinuxPlatform::ApplyShift(uint16_t flags) {
  shiftFlags_ = static_cast<uint16_t>((shiftFlags_ & ~0x0Fu) | (flags & 0x0Fu));
}

bool LinuxPlatform::Pump(MouseReports reports) {
  bool moved = false;
  while (!events_.empty()) {
    const InputEvent& e = events_.front();
    if (e.kind == InputEvent::Kind::Key) {
      if (mouseChangePending_) break;
      if (typeAhead_.size() < TypeAheadLimit) typeAhead_.emplace_back(e.key, e.flags);
      events_.pop_front();
      moved = true;
      continue;
    }
    if (reports == MouseReports::Hold || mouseChangePending_) break;
    for (size_t b = 0; b < 3; ++b) {
      const auto bit = static_cast<uint16_t>(1u << b);
      const bool was = (mouseButtons_ & bit) != 0;
      const bool now = (e.buttons & bit) != 0;
      if (was == now) continue;
      MouseButtonData& data = now ? presses_[b] : releases_[b];
      ++data.count;
      data.x = PixelOfCell(e.column - originColumn_, minX_, maxX_);
      data.y = PixelOfCell(e.row - originRow_, minY_, maxY_);
    }
    mouseButtons_ = e.buttons;
    mouseX_ = PixelOfCell(e.column - originColumn_, minX_, maxX_);
    mouseY_ = PixelOfCell(e.row - originRow_, minY_, maxY_);
    ApplyShift(e.flags);
    mouseChangePending_ = mouseAvailable_ && reports == MouseReports::OnePerWait;
    events_.pop_front();
    moved = true;
  }
  return moved;
}

Keystroke LinuxPlatform::ReadKeystroke(bool enhanced) {
  ReadInput(0);
  Pump(MouseReports::Hold);
  while (typeAhead_.empty()) {
    // A caller that wants a keystroke is not going to read the mouse first:
    // a mouse change still waiting to be read would hold every key behind it
    // and this loop would spin, so it counts as seen.
    if (mouseChangePending_) {
      mouseChangePending_ = false;
      Pump(MouseReports::Hold);
    } else {
      WaitForInput(50);
    }
  }
  auto [key, flags] = typeAhead_.front();
  typeAhead_.pop_front();
  ApplyShift(flags);
  // The plain read reports the enhanced keyboard's separate keys with
  // character 0, as the old BIOS function does.
  if (!enhanced && key.character == 0xE0 && key.scanCode != 0) key.character = 0;
  Pump(MouseReports::Hold);
  return key;
}

bool LinuxPlatform::KeystrokeWaiting() {
  Present();
  // A wait for input that has just looked needs no second look: a program
  // that polls between its waits costs one system call a pass.
  if (NowMs() - lastPollMs_ >= 1) ReadInput(0);
  HandleSignals();
  // A wait for a key reads the mouse on every pass. A caller that looks for
  // keys twice without reading the mouse in between (the copy loop between
  // two chunks) never will: its mouse reports are passed over, so that no
  // key waits behind them for ever.
  if (keyChecksSinceMouseRead_ < 2) ++keyChecksSinceMouseRead_;
  if (keyChecksSinceMouseRead_ > 1) {
    mouseChangePending_ = false;
    Pump(MouseReports::PassOver);
  } else {
    Pump(MouseReports::Hold);
  }
  return !typeAhead_.empty();
}

void LinuxPlatform::FlushTypeAhead() {
  ReadInput(0);
  Pump(MouseReports::Hold);
  typeAhead_.clear();
  std::erase_if(events_, [](const InputEvent& e) { return e.kind == InputEvent::Kind::Key; });
  // A lone Esc not yet told from a sequence, or a sequence cut between two
  // reads, has been received too.
  decoder_.DiscardReceivedKeys();
}

void LinuxPlatform::WaitForInput(uint16_t milliseconds) {
  Present();
  const uint64_t deadline = NowMs() + milliseconds;
  // Every wait reads the terminal and ends only on what it brought or on
  // time: a key or mouse change already there must not end it, or a caller
  // waiting for something else (a button's release behind a key) would
  // spin without ever reading what it waits for.
  ReadInput(0);
  for (;;) {
    HandleSignals();
    if (Pump(MouseReports::OnePerWait)) return;
    const uint64_t now = NowMs();
    if (now >= deadline) return;
    int timeout = static_cast<int>(deadline - now);
    const int settle = decoder_.MillisecondsToSettle(now);
    if (settle >= 0) timeout = std::min(timeout, std::max(settle, 1));
    ReadInput(timeout);
  }
}

uint32_t LinuxPlatform::TickCount() {
  const uint64_t ms = (startOfDayMs_ + (MonotonicMs() - startMs_)) % DayMs;
  return static_cast<uint32_t>(ms * 182 / 10000);
}

// ---------------- Mouse driver ----------------

MouseResetResult LinuxPlatform::MouseReset() {
  if (!mouseAvailable_) return {0, 0};
  pointerCounter_ = -1;
  minX_ = 0;
  maxX_ = Columns * 8 - 1;
  minY_ = 0;
  maxY_ = Rows * 8 - 1;
  presses_ = {};
  releases_ = {};
  return {0xFFFF, 3};
}

void LinuxPlatform::MouseShowPointer() {
  if (pointerCounter_ < 0) ++pointerCounter_;
}

void LinuxPlatform::MouseHidePointer() { --pointerCounter_; }

MouseState LinuxPlatform::MouseReadState() {
  // Mouse reports take effect in the waits; keystrokes received move on.
  Pump(MouseReports::Hold);
  mouseChangePending_ = false;
  keyChecksSinceMouseRead_ = 0;
  return {mouseButtons_, mouseX_, mouseY_};
}

void LinuxPlatform::MouseSetPosition(uint16_t x, uint16_t y) {
  // A terminal's pointer cannot be moved: the driver only notes the place.
  mouseX_ = std::clamp(x, minX_, maxX_);
  mouseY_ = std::clamp(y, minY_, maxY_);
}

MouseButtonData LinuxPlatform::MousePressData(uint16_t button) {
  if (button >= 3) return {mouseButtons_, 0, mouseX_, mouseY_};
  MouseButtonData data = presses_[button];
  data.buttons = mouseButtons_;
  presses_[button].count = 0;
  return data;
}

MouseButtonData LinuxPlatform::MouseReleaseData(uint16_t button) {
  if (button >= 3) return {mouseButtons_, 0, mouseX_, mouseY_};
  MouseButtonData data = releases_[button];
  data.buttons = mouseButtons_;
  releases_[button].count = 0;
  return data;
}

void LinuxPlatform::MouseSetHorizontalLimits(uint16_t min, uint16_t max) {
  minX_ = std::min(min, max);
  maxX_ = std::max(min, max);
  mouseX_ = std::clamp(mouseX_, minX_, maxX_);
}

void LinuxPlatform::MouseSetVerticalLimits(uint16_t min, uint16_t max) {
  minY_ = std::min(min, max);
  maxY_ = std::max(min, max);
  mouseY_ = std::clamp(mouseY_, minY_, maxY_);
}

// ---------------- Video ----------------

uint16_t LinuxPlatform::EquipmentList() {
  // Bits 4 and 5: the initial video mode, 80 x 25 colour or monochrome.
  const uint16_t video = monochrome_ ? 0x30 : 0x20;
  return static_cast<uint16_t>((LinuxSystem::EquipmentList() & ~0x30u) | video);
}

void LinuxPlatform::SetCursorPosition(uint8_t page, uint8_t row, uint8_t column) {
  if (page != 0) return;
  cursorRow_ = row;
  cursorColumn_ = column;
}

BiosCursor LinuxPlatform::ReadCursor(uint8_t page) {
  if (page != 0) return {};
  return {cursorRow_, cursorColumn_, cursorStart_, cursorEnd_};
}

void LinuxPlatform::SetCursorShape(uint8_t start, uint8_t end) {
  cursorStart_ = start;
  cursorEnd_ = end;
}

VideoState LinuxPlatform::ReadVideoState() { return {static_cast<uint8_t>(monochrome_ ? 7 : 3), 80, 0}; }

DisplayCombination LinuxPlatform::ReadDisplayCombination() {
  // A VGA with a colour monitor, or with a monochrome one.
  return {true, static_cast<uint8_t>(monochrome_ ? 7 : 8), 0};
}

uint16_t LinuxPlatform::EgaInformation(uint16_t) {
  // BH: 0 colour, 1 monochrome monitor; BL: 3, the largest memory.
  return monochrome_ ? 0x0103 : 0x0003;
}

void LinuxPlatform::SelectBlink(bool blink) { blink_ = blink; }

// ---------------- Speaker, timing, exit ----------------

void LinuxPlatform::SpeakerOn(uint16_t hertz) {
  if (speakerFd_ >= 0) {
    if (hertz > 0) ::ioctl(speakerFd_, KIOCSOUND, static_cast<int>(SpeakerClock / hertz));
  } else if (!speakerSounding_ && open_) {
    // One bell for a whole sequence of tones.
    beep();
  }
  speakerSounding_ = true;
}

void LinuxPlatform::SpeakerOff() {
  if (speakerFd_ >= 0) ::ioctl(speakerFd_, KIOCSOUND, 0);
  speakerSounding_ = false;
}

void LinuxPlatform::Delay(uint16_t milliseconds) {
  Present();
  // Without a speaker the tones take no time: the bell has rung already.
  if (speakerSounding_ && speakerFd_ < 0) return;
  struct timespec rest {static_cast<time_t>(milliseconds / 1000),
                        static_cast<long>(milliseconds % 1000) * 1000000L};
  while (::nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
}

void LinuxPlatform::Exit(int code) {
  // A run ended by a signal says so to whoever started it, as a shell
  // reports a program that the signal killed: 128 and the signal's number.
  if (endingSignal_ != 0) code = 128 + endingSignal_;
  CloseTerminal();
  FlushStandardOutput();
  std::fflush(nullptr);
  std::exit(code);
}

}  // namespace tamsel
