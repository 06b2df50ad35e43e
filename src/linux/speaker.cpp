/*
 * Detect keeps the terminal only when the console's sound ioctl works. With it, On sets the tone
 * and Off stops it; without it, only the first On of a sequence rings the bell. sounding_ ties the
 * calls together.
 */
#include "linux/speaker.h"

#include <linux/kd.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace tamsel {

namespace {
constexpr long SpeakerClock = 1193180;  // the PC timer's input clock, Hz
}

void Speaker::Detect(int fd) {
  if (::ioctl(fd, KIOCSOUND, 0) == 0) fd_ = fd;
}

void Speaker::On(uint16_t hertz) {
  if (fd_ >= 0) {
    // For example, 1000 Hz gives 1193180 / 1000 = 1193. A hertz of 0 changes nothing.
    if (hertz > 0) ::ioctl(fd_, KIOCSOUND, static_cast<int>(SpeakerClock / hertz));
  } else if (!sounding_) {
    // One bell for a whole sequence of tones.
    screen_.Bell();
  }
  sounding_ = true;
}

void Speaker::Off() {
  if (fd_ >= 0) ::ioctl(fd_, KIOCSOUND, 0);
  sounding_ = false;
}

void Speaker::Delay(uint16_t milliseconds) {
  if (sounding_ && fd_ < 0) return;
  struct timespec rest {static_cast<time_t>(milliseconds / 1000),
                        static_cast<long>(milliseconds % 1000) * 1000000L};
  while (::nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
}

}  // namespace tamsel
