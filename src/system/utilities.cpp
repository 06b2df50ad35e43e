/*
 * Holds the shared memory reserve and tone switch, plays tone sequences on the speaker, probes
 * files with a directory search, and supplies small bit, maximum and rectangle-border helpers.
 * UtilitiesInit puts both settings back to their start-up values. The memory queries subtract
 * whatever MemoryReserve holds at call time from the platform's heap figures, so lowering the
 * reserve raises what they report.
 */
#include "system/utilities.h"

#include "system/platform.h"

namespace tamsel {

int32_t MemoryReserve = DefaultMemoryReserve;
bool ToneEnabled = true;

namespace {

struct ToneStep {
  uint16_t hertz;
  uint16_t milliseconds;
};

// Plays each step in turn on the speaker, then silences it.
template <size_t N>
void PlaySteps(const ToneStep (&steps)[N]) {
  // Each pitch sounds for its step's duration until the next replaces it; the speaker is silenced
  // only after the last step.
  for (const ToneStep& step : steps) {
    Sys().SpeakerOn(step.hertz);
    Sys().Delay(step.milliseconds);
  }
  Sys().SpeakerOff();
}

}  // namespace

void UtilitiesInit() {
  MemoryReserve = DefaultMemoryReserve;
  ToneEnabled = true;
}

void AttentionTones() {
  static constexpr ToneStep kRising[] = {{880, 100}, {1320, 100}, {1760, 100}, {2200, 100}};
  PlaySteps(kRising);
}

void ErrorTones() {
  if (!ToneEnabled) return;
  static constexpr ToneStep kFalling[] = {{800, 150}, {600, 100}};
  PlaySteps(kFalling);
}

bool FileExists(std::string_view name) {
  return Sys().FindFirst(name, dos::AnyEntry).error == 0;
}

int32_t FileSizeOf(std::string_view name) {
  const FindResult found = Sys().FindFirst(name, dos::AnyEntry);
  return found.error == 0 ? found.size : -1;
}

namespace {
// The heap figure less the reserve, kept within 32 bits whatever the reserve.
int32_t LessReserve(int32_t figure) {
  // The difference is taken in 64 bits and clamped, since a figure near INT32_MIN less a positive
  // reserve would overflow 32 bits.
  const int64_t rest = static_cast<int64_t>(figure) - MemoryReserve;
  if (rest < INT32_MIN) return INT32_MIN;
  if (rest > INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(rest);
}
}  // namespace

int32_t MaxAvailLessReserve() { return LessReserve(Sys().MaxAvail()); }

int32_t MemAvailLessReserve() { return LessReserve(Sys().MemAvail()); }

bool TestBit(uint8_t value, uint8_t bit) {
  if (bit > 7) return false;
  return (value >> bit) & 1u;
}

void SetBit(uint8_t& value, uint8_t bit, bool on) {
  if (bit > 7) return;
  const auto mask = static_cast<uint8_t>(1u << bit);
  value = on ? static_cast<uint8_t>(value | mask) : static_cast<uint8_t>(value & ~mask);
}

int32_t MaxLong(int32_t a, int32_t b) { return a > b ? a : b; }

bool OnRectBorder(int16_t x, int16_t y, int16_t left, int16_t top, int16_t width,
                  int16_t height) {
  // Widened so that a rectangle reaching past 32767 does not overflow.
  const int32_t right = int32_t{left} + width - 1;
  const int32_t bottom = int32_t{top} + height - 1;
  // Example: left 1, top 1, width 3 and height 3 give right and bottom 3, so (2, 1) lies on the
  // top edge and (2, 2) lies inside, off the border.
  if (x >= left && x <= right && (y == top || y == bottom)) return true;
  if (y >= top && y <= bottom && (x == left || x == right)) return true;
  return false;
}

}  // namespace tamsel
