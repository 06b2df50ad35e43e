// Tones on the console speaker when the terminal is a Linux console, else
// one ring of the terminal's bell for a whole sequence of tones.
#pragma once

#include <cstdint>

#include "linux/screen_writer.h"

namespace tamsel {

class Speaker {
 public:
  explicit Speaker(ScreenWriter& screen) : screen_(screen) {}

  // Looks for the console's speaker behind the terminal `fd`.
  void Detect(int fd);
  void On(uint16_t hertz);
  void Off();
  // Sleeps for the milliseconds; without a speaker the tones take no time,
  // as the bell has rung already.
  void Delay(uint16_t milliseconds);

 private:
  ScreenWriter& screen_;
  int fd_ = -1;  // the console that plays tones, or -1: the bell instead
  bool sounding_ = false;
};

}  // namespace tamsel
