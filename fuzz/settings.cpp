// WQ.INI of any length and contents through the settings loader, the
// background frame and both sets of dialog colours.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/settings.h"
#include "app/state.h"
#include "screen/scheme.h"
#include "support/start_library.h"
#include "support/memory_platform.h"

using namespace tamsel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MemoryPlatform platform;
  StartOnPlatform(platform);
  ResetState();
  SettingsRecord record;
  Settings = &record;

  platform.WriteHostFile(SettingsFileName, std::vector<uint8_t>(data, data + size));
  LoadSettings();
  // A whole record is taken as it is; anything shorter gives the defaults.
  const uint8_t panel = size >= settings::RecordSize ? data[settings::Panel] : 0x70;
  const uint8_t title = size >= settings::RecordSize ? data[settings::Title] : 0x70;
  if (record.PanelColour() != panel || ColourScheme[scheme::BarFilled] != title) std::abort();

  DrawBackground();
  SetDialogColours(ErrorDialogs);
  SetDialogColours(NormalDialogs);
  Settings = nullptr;
  SetPlatform(nullptr);
  return 0;
}
