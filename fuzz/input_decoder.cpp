// Any bytes from the terminal, arriving in pieces at any times, through the
// decoder into keystrokes and mouse reports.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "linux/input_decoder.h"

using tamsel::InputDecoder;
using tamsel::InputEvent;

namespace {

// Every event takes at least one byte; more events than bytes would mean the
// decoder makes input up (or loops).
size_t Drain(InputDecoder& decoder, uint64_t now, size_t bytes, size_t events) {
  InputEvent event;
  while (decoder.Next(event, now)) {
    if (++events > bytes) std::abort();
    if (event.kind == InputEvent::Kind::Mouse && (event.column < 1 || event.row < 1)) std::abort();
  }
  const int wait = decoder.MillisecondsToSettle(now);
  if (wait < -1 || wait > static_cast<int>(InputDecoder::EscapeTimeoutMs)) std::abort();
  return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  InputDecoder decoder;
  uint64_t now = 1000;
  size_t bytes = 0;
  size_t events = 0;
  while (input.remaining_bytes() > 0) {
    // A pause of 0 to 63 ms (the escape time-out lies inside), then a piece.
    now += input.ConsumeIntegralInRange<uint8_t>(0, 63);
    const std::string piece = input.ConsumeRandomLengthString(32);
    decoder.Feed(piece, now);
    bytes += piece.size();
    events = Drain(decoder, now, bytes, events);
  }
  // Once the time-out has passed, nothing may be left waiting.
  now += InputDecoder::EscapeTimeoutMs;
  Drain(decoder, now, bytes, events);
  if (decoder.MillisecondsToSettle(now) != -1) std::abort();
  return 0;
}
