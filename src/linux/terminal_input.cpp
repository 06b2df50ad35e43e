/*
 * Waits in poll() on the terminal and on the signal wake pipe, reads what came, and feeds the
 * bytes to the decoder, whose finished events go to the BIOS model.
 */
#include "linux/terminal_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "linux/linux_system.h"
#include "linux/terminal.h"

namespace tamsel {

void TerminalInput::Read(int timeoutMs, BiosModel& bios, int originRow, int originColumn) {
  const int wakeFd = Terminal::WakeFd();
  for (bool first = true;; first = false) {
    struct pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    const nfds_t count = wakeFd >= 0 ? 2 : 1;
    const int ready = ::poll(fds, count, first ? timeoutMs : 0);
    lastLookMs_ = MonotonicMs();
    if (ready <= 0) break;
    if (count == 2 && (fds[1].revents & POLLIN)) {
      char drain[64];
      // Emptied so that a signal already seen does not end the next wait.
      while (::read(wakeFd, drain, sizeof drain) > 0) {
      }
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char bytes[4096];
      const ssize_t n = ::read(fd_, bytes, sizeof bytes);
      if (n > 0) {
        decoder_.Feed(std::string_view(bytes, static_cast<size_t>(n)), MonotonicMs());
        // A full 4096-byte read may leave more bytes, so the loop polls again; only the first poll
        // waits, later ones use timeout 0.
        if (static_cast<size_t>(n) == sizeof bytes) continue;
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        // End of file, or an error other than an interrupted or empty read, marks the input closed
        // until TakeClosed reports it.
        closed_ = true;
      }
    }
    break;
  }
  InputEvent event;
  while (decoder_.Next(event, MonotonicMs())) {
    if (event.kind == InputEvent::Kind::Mouse) {
      event.column -= originColumn;
      event.row -= originRow;
    }
    bios.Receive(event);
  }
}

uint64_t TerminalInput::SinceLastLook() const { return MonotonicMs() - lastLookMs_; }

int TerminalInput::MillisecondsToSettle() const {
  return decoder_.MillisecondsToSettle(MonotonicMs());
}

bool TerminalInput::TakeClosed() {
  const bool closed = closed_;
  closed_ = false;
  return closed;
}

}  // namespace tamsel
