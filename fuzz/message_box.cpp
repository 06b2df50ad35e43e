// Message boxes of any marked-up texts ("~", "|", "^" and any characters, up
// to 255), titles, captions, hot keys, default buttons, time-outs and escape
// results, from a text or from an item list whose count may disagree with its
// items, on screens of 25 to 50 rows, answered by any keys and clicks.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "support/start_library.h"
#include "support/memory_platform.h"
#include "windows/item_lists.h"
#include "windows/message_box.h"

using namespace tamsel;

namespace {

// Markup-heavy text: the fuzzer's bytes with the mark characters made common.
std::string MarkedText(FuzzedDataProvider& input, size_t limit) {
  std::string text = input.ConsumeRandomLengthString(limit);
  for (char& c : text) {
    switch (static_cast<uint8_t>(c) % 16) {
      case 0: c = '~'; break;
      case 1: c = '|'; break;
      case 2: c = '^'; break;
      default: break;
    }
  }
  return text;
}

struct NoEnd {};  // the box stayed open although every wait answered Enter

void ScriptInput(FuzzedDataProvider& input, MemoryPlatform& platform, int rows) {
  while (input.remaining_bytes() > 0) {
    const uint8_t kind = input.ConsumeIntegral<uint8_t>();
    const uint8_t a = input.ConsumeIntegral<uint8_t>();
    const uint8_t b = input.ConsumeIntegral<uint8_t>();
    if (kind < 200) {
      platform.Key(a, b, kind & 0x0F);
    } else if (kind < 225) {
      platform.MousePress(static_cast<uint16_t>(1u << (kind % 3)), a % 82, b % (rows + 2));
    } else if (kind < 250) {
      platform.MouseRelease(a % 82, b % (rows + 2));
    } else {
      platform.Pause(a * 40u);
    }
  }
  // Every button pressed is let go in the end, as a hand would.
  platform.MouseRelease(1, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  DisplaySetup display = input.ConsumeBool() ? DisplaySetup::VgaColour() : DisplaySetup::Mda();
  static constexpr uint8_t kRows[] = {25, 43, 50};
  display.rows = input.PickValueInArray(kRows);
  MemoryPlatform platform(display);
  if (input.ConsumeBool()) platform.InstallMouse(2);
  StartOnPlatform(platform);
  platform.FillScreen(0xB0, 0x1E);
  const std::vector<uint8_t> before = platform.VideoCells();

  const bool fromText = input.ConsumeBool();
  const std::string title = MarkedText(input, 255);
  const std::string text = MarkedText(input, 255);
  const std::string caption1 = MarkedText(input, 40);
  const std::string caption2 = MarkedText(input, 40);
  const std::string caption3 = MarkedText(input, 40);
  const auto hotKey1 = input.ConsumeIntegral<KeyCode>();
  const auto hotKey2 = input.ConsumeIntegral<KeyCode>();
  const auto hotKey3 = input.ConsumeIntegral<KeyCode>();
  const auto defaultButton = input.ConsumeIntegralInRange<int16_t>(-2, 5);
  const int32_t timeOut = input.ConsumeBool() ? input.ConsumeIntegralInRange<int32_t>(-5, 3000) : 0;
  const auto escapeResult = input.ConsumeIntegral<uint8_t>();

  // The item list: the text's lines as items, with a count of its own.
  std::deque<std::string> lines;
  for (size_t start = 0;;) {
    const size_t bar = text.find('|', start);
    lines.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  std::vector<ListItem> items(lines.size());
  for (size_t i = 0; i < items.size(); ++i) {
    items[i].text = i % 5 == 4 ? nullptr : &lines[i];
    items[i].next = i + 1 < items.size() ? &items[i + 1] : nullptr;
  }
  ItemList list;
  list.first = items.data();
  list.count = input.ConsumeIntegralInRange<int16_t>(-2, static_cast<int16_t>(items.size() + 3));

  ScriptInput(input, platform, display.rows);
  int waits = 0;
  platform.OnWait([&] {
    if (++waits > 64) throw NoEnd{};
    platform.MouseRelease(1, 1);
    platform.Key('\r', 0x1C);
  });

  uint8_t result = 0;
  try {
    result = RunMessageBox(fromText, &list, title, text, caption1, caption2, caption3, hotKey1,
                           hotKey2, hotKey3, defaultButton, timeOut, escapeResult);
  } catch (const NoEnd&) {
    std::abort();
  }
  // A button that exists, the escape result, or 0 for a time-out.
  const int buttons = caption2.empty() ? 1 : caption3.empty() ? 2 : 3;
  const bool button = result >= 1 && result <= buttons;
  if (!button && result != escapeResult && !(result == 0 && timeOut > 0)) std::abort();
  // The box leaves the screen as it found it.
  if (platform.VideoCells() != before) std::abort();
  SetPlatform(nullptr);
  return 0;
}
