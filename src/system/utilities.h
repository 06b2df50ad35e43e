// File, memory and sound utilities shared by the duplicator and the library.
#pragma once

#include <cstdint>
#include <string_view>

namespace tamsel {

// Bytes of heap that the memory queries keep back (10000 at start-up).
extern int32_t MemoryReserve;
// Gates ErrorTones.
extern bool ToneEnabled;

inline constexpr int32_t DefaultMemoryReserve = 10000;

void UtilitiesInit();

// 880, 1320, 1760 and 2200 Hz for 100 ms each, then silence.
void AttentionTones();
// 800 Hz for 150 ms and 600 Hz for 100 ms when ToneEnabled.
void ErrorTones();

// A directory search with attribute mask 63 finds the name (wildcards match).
bool FileExists(std::string_view name);
// The size of the first entry that search finds, -1 when none.
int32_t FileSizeOf(std::string_view name);

int32_t MaxAvailLessReserve();
int32_t MemAvailLessReserve();

bool TestBit(uint8_t value, uint8_t bit);
void SetBit(uint8_t& value, uint8_t bit, bool on);
int32_t MaxLong(int32_t a, int32_t b);
// The cell (x, y) lies on the outermost ring of the rectangle.
bool OnRectBorder(int16_t x, int16_t y, int16_t left, int16_t top, int16_t width,
                  int16_t height);

}  // namespace tamsel
