#include "system/clock.h"

#include "system/platform.h"

namespace tamsel {

// The clock keeps no state; start-up only marks its place in the order.
void ClockInit() {}

int32_t SecondsOfDay() {
  const DosTime now = Sys().GetTime();
  return int32_t{now.hours} * 3600 + int32_t{now.minutes} * 60 + int32_t{now.seconds};
}

}  // namespace tamsel
