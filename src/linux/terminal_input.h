// The terminal's input: the file descriptor, the decoder of what it sends,
// and the wait for it in poll(), which a signal also ends.
#pragma once

#include <cstdint>

#include "linux/input_decoder.h"
#include "system/bios_model.h"

namespace tamsel {

class TerminalInput {
 public:
  // Input from `fd`; -1: none until UseFd.
  explicit TerminalInput(int fd) : fd_(fd) {}
  void UseFd(int fd) { fd_ = fd; }

  // Reads what the input holds, waiting up to `timeoutMs` (0: not at all)
  // for the first byte or a signal, and hands what it decodes to the BIOS
  // model. Mouse reports are counted from the screen's own corner, which
  // stands at this terminal cell (counted from 0).
  void Read(int timeoutMs, BiosModel& bios, int originRow, int originColumn);
  // Milliseconds since the input was last looked at.
  uint64_t SinceLastLook() const;
  // Milliseconds until an unfinished escape sequence is settled; -1 when
  // none waits.
  int MillisecondsToSettle() const;
  // Forgets the keys of everything received so far, also of a sequence
  // whose last bytes are still to come.
  void DiscardReceivedKeys() { decoder_.DiscardReceivedKeys(); }
  // The input has ended or failed since the last call.
  bool TakeClosed();

 private:
  int fd_;
  InputDecoder decoder_;
  bool closed_ = false;
  uint64_t lastLookMs_ = 0;
};

}  // namespace tamsel
