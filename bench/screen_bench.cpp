// Timings of the screen module's hot paths on the in-memory platform: a full
// row of text, the copy box, and composing three stacked windows.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "screen/boxes.h"
#include "screen/compose.h"
#include "screen/screen.h"
#include "support/start_library.h"
#include "system/platform.h"

namespace tamsel {
namespace {

void BM_WriteAtFullRow(benchmark::State& state) {
  MemoryPlatform platform;
  StartOnPlatform(platform);
  std::string row;
  // Letters A to Z repeat across the 80 characters, so the character at index 26 is 'A' again.
  for (int i = 0; i < 80; ++i) row.push_back(static_cast<char>('A' + i % 26));
  for (auto _ : state) {
    WriteAt(1, 10, 0x1F, row);
    benchmark::ClobberMemory();
  }
  // Each iteration writes the whole 80-character row, so the throughput counts characters, not
  // calls.
  state.SetItemsProcessed(state.iterations() * 80);
  // The platform lives on this function's stack, so it is unset before it is destroyed.
  SetPlatform(nullptr);
}
BENCHMARK(BM_WriteAtFullRow);

void BM_DrawCopyBox(benchmark::State& state) {
  MemoryPlatform platform;
  StartOnPlatform(platform);
  for (auto _ : state) {
    DrawBox(7, 5, 73, 16, 0x3F, box::SingleAlt);
    benchmark::ClobberMemory();
  }
  SetPlatform(nullptr);
}
BENCHMARK(BM_DrawCopyBox);

// Cells are byte pairs, character then attribute; for example, 60 by 18 gives 2160 bytes, all the
// fill character on attribute 0x1F.
WindowRecord MakeWindow(uint8_t width, uint8_t height, int8_t column, int8_t row, uint8_t fill) {
  WindowRecord window;
  window.width = width;
  window.height = height;
  window.screenColumn = column;
  window.screenRow = row;
  window.cells.resize(static_cast<size_t>(width) * height * 2);
  for (size_t i = 0; i < window.cells.size(); i += 2) {
    window.cells[i] = fill;
    window.cells[i + 1] = 0x1F;
  }
  return window;
}

void BM_RefreshThreeWindows(benchmark::State& state) {
  MemoryPlatform platform;
  StartOnPlatform(platform);
  std::vector<uint8_t> background(static_cast<size_t>(TextColumns) * ComposeRows * 2, 0x07);
  WindowRecord bottom = MakeWindow(60, 18, 3, 2, 'a');
  WindowRecord middle = MakeWindow(50, 12, 12, 7, 'b');
  WindowRecord top = MakeWindow(40, 8, 25, 12, 'c');
  // The chain runs bottom, middle, top, and each window's origin lies inside the one below it, so
  // the three overlap.
  bottom.next = &middle;
  middle.next = &top;
  ComposeBackground = background.data();
  ComposeList = &bottom;
  for (auto _ : state) {
    RefreshScreen();
    benchmark::ClobberMemory();
  }
  // The compose globals point at locals of this function, so they are cleared before it returns.
  ComposeList = nullptr;
  ComposeBackground = nullptr;
  SetPlatform(nullptr);
}
BENCHMARK(BM_RefreshThreeWindows);

}  // namespace
}  // namespace tamsel
