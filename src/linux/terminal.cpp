#include "linux/terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace tamsel {

namespace {

// Mouse reporting: button-event tracking (presses, releases, drags with a
// button held) in the SGR form.
constexpr char MouseOnSequence[] = "\033[?1002h\033[?1006h";
constexpr char MouseOffSequence[] = "\033[?1006l\033[?1002l";
// What a stop or a fatal signal sends when there is no time for ncurses:
// mouse off, normal video, cursor shown, main screen back (with the cursor
// where it was when the program started). A fatal signal adds a new line
// for the shell's word on it.
constexpr char GiveBackSequence[] = "\033[?1006l\033[?1002l\033[0m\033[?25h\033[?1049l";
constexpr char NewLine[] = "\r\n";

// State that the signal handlers reach.
volatile sig_atomic_t terminationSignal = 0;  // the number of the signal to end
volatile sig_atomic_t resizeSignal = 0;
volatile sig_atomic_t continuedSignal = 0;
volatile sig_atomic_t terminalTaken = 0;
volatile sig_atomic_t givenBackForStop = 0;  // the stop handler gave the terminal back
volatile sig_atomic_t terminalFd = -1;  // the controlling terminal, once open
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
  WriteAll(terminalFd, GiveBackSequence, sizeof GiveBackSequence - 1);
  if (savedModesValid) ::tcsetattr(terminalFd, TCSADRAIN, &savedModes);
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
  if (terminalTaken) {
    GiveTerminalBackNow();
    givenBackForStop = 1;
  }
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
    WriteAll(terminalFd, NewLine, sizeof NewLine - 1);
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
  // Every signal whose default would end the process gives the terminal back
  // before the run ends, with status 128 + its number. Those sent from
  // outside (a user, a timer, a limit, a real-time signal) are noted and end
  // the run at the next poll through its shutdown steps, as a termination
  // does.
  for (int s : {SIGTERM, SIGHUP, SIGINT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                SIGIO, SIGPWR, SIGSTKFLT}) {
    Handle(s, OnTermination);
  }
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) Handle(s, OnTermination);
  Handle(SIGWINCH, OnResize);
  // Installed before ncurses starts, which then leaves the stop to us.
  Handle(SIGTSTP, OnStop);
  Handle(SIGCONT, OnContinue);
  // A fault, and a quit that asks for a core dump, leave no time for the
  // shutdown steps: the terminal is given back at once and the signal takes
  // its default course.
  for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGTRAP, SIGSYS}) {
    Handle(s, OnFatal, SA_RESETHAND);
  }
  // Writing into a pipe whose reader has gone (the summary's) fails with
  // EPIPE instead of killing the program.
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

bool Terminal::Open(std::string& problem) {
  if (tty_ != nullptr) return true;
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 || !::isatty(fd)) {
    problem = std::string("tamsel: there is no terminal to show the screen on (/dev/tty: ") +
              std::strerror(fd < 0 ? errno : ENOTTY) + "); start tamsel from a terminal.";
    if (fd >= 0) ::close(fd);
    return false;
  }
  tty_ = ::fdopen(fd, "r+");
  if (tty_ == nullptr) {
    problem = std::string("tamsel: the terminal cannot be used: ") + std::strerror(errno) + ".";
    ::close(fd);
    return false;
  }
  fd_ = fd;
  terminalFd = fd;
  return true;
}

bool Terminal::Take(std::string& problem) {
  if (taken_) return true;
  if (!Open(problem)) return false;
  int columns = 0, rows = 0;
  if (TerminalSize(fd_, columns, rows) && !SizeIsEnough(columns, rows)) {
    problem = "tamsel: the terminal is " + std::to_string(columns) + " x " + std::to_string(rows) +
              "; it needs at least " + std::to_string(ScreenWriter::Columns) + " columns and " +
              std::to_string(ScreenWriter::MinimumRows) + " rows.";
    return false;
  }
  savedModesValid = ::tcgetattr(fd_, &savedModes) == 0;
  if (!screen_.Start(tty_, problem)) return false;
  terminalTaken = 1;
  taken_ = true;
  takenTerminal = this;
  mouse_ = screen_.HasMouse();
  speaker_.Detect(fd_);
  return true;
}

void Terminal::MouseOn() {
  if (!mouse_) return;
  std::fflush(tty_);
  WriteAll(fd_, MouseOnSequence, sizeof MouseOnSequence - 1);
}

void Terminal::GiveBack() {
  if (!taken_) return;
  taken_ = false;
  if (takenTerminal == this) takenTerminal = nullptr;
  speaker_.Off();
  std::fflush(tty_);
  if (mouse_) WriteAll(fd_, MouseOffSequence, sizeof MouseOffSequence - 1);
  screen_.End();
  std::fflush(tty_);
  terminalTaken = 0;
}

int Terminal::TakeSignals(bool& redraw) {
  redraw = false;
  if (continuedSignal) {
    continuedSignal = 0;
    const bool givenBack = givenBackForStop != 0;
    givenBackForStop = 0;
    if (taken_) {
      // The terminal is taken again, whether the stop handler gave it back
      // or the stop could not be caught (SIGSTOP: the program's screen is
      // still up, the shell has put its own modes back). The mouse follows,
      // and the resize below draws the whole screen at the size the
      // terminal has now.
      screen_.Resume(givenBack);
      MouseOn();
      resizeSignal = 1;
    }
  }
  if (resizeSignal) {
    resizeSignal = 0;
    int columns = 0, rows = 0;
    if (taken_ && TerminalSize(fd_, columns, rows)) {
      screen_.Resize(rows, columns);
      redraw = true;
    }
  }
  const int signal = terminationSignal;
  terminationSignal = 0;
  return signal;
}

}  // namespace tamsel
