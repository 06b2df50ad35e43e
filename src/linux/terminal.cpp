#include "linux/terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace tamsel {

namespace {

// Mouse reporting: button-event tracking (presses, releases, drags with a
// button held) in the SGR form.
constexpr char MouseOnSequence[] = "\033[?1002h\033[?1006h";
constexpr char MouseOffSequence[] = "\033[?1006l\033[?1002l";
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
Terminal* takenTerminal = nullptr;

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
  if (takenTerminal != nullptr) takenTerminal->GiveBack();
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

// The terminal's size from the kernel; false when it is not a terminal.
bool TerminalSize(int fd, int& columns, int& rows) {
  struct winsize size {};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0) return false;
  columns = size.ws_col;
  rows = size.ws_row;
  return true;
}

}  // namespace

Terminal::Terminal(ScreenWriter& screen, Speaker& speaker) : screen_(screen), speaker_(speaker) {
  InstallSignalHandlers();
}

Terminal::~Terminal() { GiveBack(); }

int Terminal::WakeFd() { return wakePipe[0]; }

bool Terminal::Take(std::string& problem) {
  if (taken_) return true;
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    problem = "tamsel: standard input and output must be a terminal.";
    return false;
  }
  int columns = 0, rows = 0;
  if (TerminalSize(STDOUT_FILENO, columns, rows) && !SizeIsEnough(columns, rows)) {
    problem = "tamsel: the terminal is " + std::to_string(columns) + " x " + std::to_string(rows) +
              "; it needs at least " + std::to_string(ScreenWriter::Columns) + " columns and " +
              std::to_string(ScreenWriter::MinimumRows) + " rows.";
    return false;
  }
  savedModesValid = ::tcgetattr(STDIN_FILENO, &savedModes) == 0;
  if (!screen_.Start(problem)) return false;
  terminalTaken = 1;
  taken_ = true;
  takenTerminal = this;
  mouse_ = screen_.HasMouse();
  speaker_.Detect();
  return true;
}

void Terminal::MouseOn() {
  if (!mouse_) return;
  std::fflush(stdout);
  WriteAll(STDOUT_FILENO, MouseOnSequence, sizeof MouseOnSequence - 1);
}

void Terminal::GiveBack() {
  if (!taken_) return;
  taken_ = false;
  if (takenTerminal == this) takenTerminal = nullptr;
  speaker_.Off();
  std::fflush(stdout);
  if (mouse_) WriteAll(STDOUT_FILENO, MouseOffSequence, sizeof MouseOffSequence - 1);
  screen_.End();
  std::fflush(stdout);
  terminalTaken = 0;
}

int Terminal::TakeSignals(bool& redraw) {
  redraw = false;
  if (continuedSignal) {
    continuedSignal = 0;
    if (taken_) {
      // Whatever the stop left (given back by us, or by the shell after a
      // SIGSTOP that nobody could catch), ncurses gives it back once more
      // and its next update takes the terminal again: the program's modes
      // and the alternate screen. The mouse follows, and the resize below
      // draws the whole screen at the size the terminal has now.
      screen_.Resume();
      MouseOn();
      resizeSignal = 1;
    }
  }
  if (resizeSignal) {
    resizeSignal = 0;
    int columns = 0, rows = 0;
    if (taken_ && TerminalSize(STDOUT_FILENO, columns, rows)) {
      screen_.Resize(rows, columns);
      redraw = true;
    }
  }
  const int signal = terminationSignal;
  terminationSignal = 0;
  return signal;
}

}  // namespace tamsel
