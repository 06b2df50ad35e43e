// Any command line (any number of parameters of any bytes), with or without a
// swap file from an earlier run and a settings file, through the check of the
// arguments before the screen starts, and through the start-up up to the
// first prompt or box, where the run is ended the way a request to end from
// outside ends it.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/startup.h"
#include "app/state.h"
#include "app/switches.h"
#include "support/memory_platform.h"

using namespace tamsel;

namespace {

bool Shows(const MemoryPlatform& platform, std::string_view text) {
  for (int row = 1; row <= 25; ++row) {
    if (platform.RowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

bool DoItAgain(const std::vector<std::string>& parameters) {
  for (const std::string& p : parameters) {
    if (p == "DOITAGAIN") return true;
  }
  return false;
}

// What the user must see first for this command line.
std::string_view FirstSight(const std::vector<std::string>& parameters, int swapFile) {
  char letter = parameters.empty() || parameters[0].empty() ? 'A' : parameters[0][0];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter != 'A' && letter != 'B') return "Type in a drive letter: [A] or [B].";
  if (!DoItAgain(parameters)) return "Insert SOURCE diskette in drive ";
  switch (swapFile) {
    case 0: return "File not Found.";
    case 1: return "Insert a blank formated diskette";
    default: return "Program halted - Unsupported drive type . . .";
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  MemoryPlatform platform;
  const int swapFile = input.ConsumeIntegralInRange<int>(0, 2);
  if (swapFile == 1) {
    platform.WriteHostFile(SwapFileName, std::vector<uint8_t>(368640, 0xF6));  // a whole 360K image
  } else if (swapFile == 2) {
    platform.WriteHostFile(SwapFileName, input.ConsumeBytes<uint8_t>(input.ConsumeIntegral<uint8_t>()));
  }
  if (input.ConsumeBool()) {
    platform.WriteHostFile(SettingsFileName, input.ConsumeBytes<uint8_t>(settings::RecordSize));
  }
  std::vector<std::string> parameters;
  const int count = input.ConsumeIntegralInRange<int>(0, 8);
  for (int i = 0; i < count; ++i) parameters.push_back(input.ConsumeRandomLengthString(300));

  // An argument the program does not know is refused in one line that
  // names it, whatever its bytes, followed by the pointer to --help.
  const std::string refusal = UnknownArgumentText(parameters);
  if (!refusal.empty()) {
    const size_t lineEnd = refusal.find('\n');
    if (refusal.rfind("tamsel: unknown argument '", 0) != 0 || lineEnd == std::string::npos ||
        refusal.substr(lineEnd) != "\nTry 'tamsel --help'.\n") {
      std::abort();
    }
  }

  const std::string_view expected = FirstSight(parameters, swapFile);
  bool seen = false;
  platform.OnWait([&] {
    seen = Shows(platform, expected);
    Shutdown();
  });
  SetPlatform(&platform);
  const int code = platform.RunProgram([&] { StartUp(parameters); });
  SetPlatform(nullptr);
  // Every way out gives the settings back. A run ended at its first prompt
  // wrote nothing and ends with 0; one that cannot copy at all (DOITAGAIN
  // without a whole image in the swap file) ends with 2.
  const char letter = parameters.empty() || parameters[0].empty() ? 'A' : parameters[0][0];
  const bool driveKnown = letter == 'A' || letter == 'a' || letter == 'B' || letter == 'b';
  const int expectedCode = driveKnown && DoItAgain(parameters) && swapFile != 1 ? 2 : 0;
  if (code != expectedCode || Settings != nullptr || !seen) std::abort();
  return 0;
}
