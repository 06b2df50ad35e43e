// Menu records with any headings, items, counts, columns, numbering, places,
// frames and colours through preparation and drawing, on a colour or a
// monochrome display, then run on any keys and mouse clicks.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "menus/menu_layout.h"
#include "menus/menus.h"
#include "support/start_library.h"
#include "support/memory_platform.h"
#include "windows/popups.h"

using namespace tamsel;

namespace {

// Any characters but the two line breaks, which the screen's writing takes as
// such: a menu record's texts are single lines.
std::string LineText(FuzzedDataProvider& input) {
  std::string text = input.ConsumeRandomLengthString(64);
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = '~';
  }
  return text;
}

MenuRecord MenuFrom(FuzzedDataProvider& input) {
  MenuRecord menu;
  ResetMenu(menu);
  menu.Title = LineText(input);
  menu.Subtitle = LineText(input);
  menu.ItemCount = input.ConsumeIntegralInRange<int16_t>(-2, MenuItemLimit + 3);
  const int filled = input.ConsumeIntegralInRange<int>(0, MenuItemLimit);
  for (int i = 0; i < filled; ++i) {
    menu.Items[static_cast<size_t>(i)] = LineText(input);
  }
  menu.PicksPerLine = input.ConsumeIntegral<uint8_t>();
  menu.Numbering = input.ConsumeIntegral<uint8_t>();
  menu.Left = input.ConsumeIntegral<uint8_t>();
  menu.Top = input.ConsumeIntegral<uint8_t>();
  menu.FrameStyle = input.ConsumeIntegral<uint8_t>();
  menu.HotBarColour = input.ConsumeIntegral<uint8_t>();
  menu.BarColour = input.ConsumeIntegral<uint8_t>();
  menu.HotColour = input.ConsumeIntegral<uint8_t>();
  menu.TextColour = input.ConsumeIntegral<uint8_t>();
  menu.FrameColour = input.ConsumeIntegral<uint8_t>();
  menu.Margin = input.ConsumeIntegral<uint8_t>();
  menu.EscCancels = input.ConsumeBool();
  return menu;
}

// Draws the prepared menu and every item, and asks for the item under every
// cell of the screen and around it.
void DrawAll(const MenuRecord& record, bool inWindow, int choice) {
  const PreparedMenu prepared = PrepareMenu(record);
  DrawMenu(prepared, inWindow, choice);
  for (int n = -1; n <= MenuItemLimit + 2; ++n) {
    DrawItem(prepared, n, n == choice);
    if (ItemSelectable(prepared, n) && (n < 1 || n > prepared.menu.ItemCount)) std::abort();
  }
  for (int row = -1; row <= 27; ++row) {
    for (int column = -1; column <= 82; ++column) {
      const int n = ItemAtCell(prepared, column, row);
      if (n != 0 && !ItemSelectable(prepared, n)) std::abort();
    }
  }
  if (inWindow) ClosePopup();
}

void ScriptInput(FuzzedDataProvider& input, MemoryPlatform& platform) {
  while (input.remaining_bytes() > 0) {
    const uint8_t kind = input.ConsumeIntegral<uint8_t>();
    const uint8_t a = input.ConsumeIntegral<uint8_t>();
    const uint8_t b = input.ConsumeIntegral<uint8_t>();
    if (kind < 200) {
      platform.Key(a, b, kind & 0x0F);
    } else if (kind < 230) {
      platform.MousePress(static_cast<uint16_t>(1u << (kind % 3)), a % 82, b % 27);
    } else {
      platform.MouseRelease(a % 82, b % 27);
    }
  }
  // Every button pressed is let go in the end, as a hand would.
  platform.MouseRelease(1, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  MemoryPlatform platform(input.ConsumeBool() ? DisplaySetup::VgaColour() : DisplaySetup::Mda());
  if (input.ConsumeBool()) platform.InstallMouse(2);
  StartOnPlatform(platform);

  const MenuRecord record = MenuFrom(input);
  const bool inWindow = input.ConsumeBool();
  int16_t choice = input.ConsumeIntegralInRange<int16_t>(-2, MenuItemLimit + 3);
  DrawAll(record, inWindow, choice);

  ScriptInput(input, platform);
  const std::vector<uint8_t> before = platform.VideoCells();
  uint16_t result = 0xFFFF;
  try {
    RunMenu(record, inWindow, choice, result);
    // A menu in its own box leaves the screen as it found it.
    if (inWindow && platform.VideoCells() != before) std::abort();
    // Without callbacks a run ends only by a choice or by Esc.
    if (result != MenuChosen && result != MenuEscaped) std::abort();
    // The bar never leaves the items (the first one stands in an empty menu).
    const int count = PrepareMenu(record).menu.ItemCount;
    if (choice < 1 || choice > std::max(count, 1)) std::abort();
  } catch (const ScriptExhausted& stop) {
    // The keys ran out before the menu ended; but a menu that keeps waiting
    // while its input is there has stopped reading it.
    if (std::string_view(stop.what()).find("input is all there") != std::string_view::npos) {
      std::abort();
    }
  }
  SetPlatform(nullptr);
  return 0;
}
