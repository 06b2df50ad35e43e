// The time of day as one number of seconds.
#pragma once

#include <cstdint>

namespace tamsel {

void ClockInit();

// Seconds since midnight, 0 to 86399; hundredths are dropped.
int32_t SecondsOfDay();

}  // namespace tamsel
