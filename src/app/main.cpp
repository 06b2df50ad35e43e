// Tamsel's entry on Linux. The checks that can refuse to start come before
// anything is drawn: every argument must be one the program knows, the
// current folder must exist (the swap file goes
// there), the drive named on the command line must have something to stand
// on, no drive's list may name the swap file, a gang of target drives must
// name neither the source drive nor the swap file nor one drive twice, and
// the terminal must be one
// of at least 80 x 24 cells. Then the terminal platform is installed and the
// duplicator starts; it never returns, every way out ends through the
// platform's Exit, which gives the terminal back. Nothing unexpected leaves
// this function: the terminal is given back, the error is named and the
// status is 1.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/startup.h"
#include "app/state.h"
#include "app/switches.h"
#include "linux/linux_platform.h"
#include "system/platform.h"

namespace {

tamsel::LinuxPlatform* platformInUse = nullptr;

int Run(const std::vector<std::string>& parameters) {
  using namespace tamsel;
  if (const auto text = InformationText(parameters)) {
    std::fputs(text->c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  // A mistyped argument would otherwise be read as something else or
  // dropped, and with it a verification or an overwrite warning.
  if (const std::string refusal = UnknownArgumentText(parameters); !refusal.empty()) {
    std::fputs(refusal.c_str(), stderr);
    return 2;
  }

  std::string folderProblem;
  auto folder = CurrentFolder(folderProblem);
  if (!folder) {
    std::fprintf(stderr,
                 "tamsel: the current folder cannot be used (%s); the swap file is made there.\n"
                 "Change to an existing folder and start again.\n",
                 folderProblem.c_str());
    return 1;
  }

  const char driveLetter = parameters.empty() || parameters[0].empty() ? 'A' : parameters[0][0];
  if (const std::string problem = DriveSetupProblem(driveLetter); !problem.empty()) {
    std::fputs(problem.c_str(), stderr);
    return 1;
  }
  if (const std::string problem = SwapFileDriveProblem(SwapFileName, *folder); !problem.empty()) {
    std::fputs(problem.c_str(), stderr);
    return 1;
  }
  if (const std::string problem = GangSetupProblem(driveLetter, SwapFileName, *folder);
      !problem.empty()) {
    std::fputs(problem.c_str(), stderr);
    return 1;
  }

  // Static: the platform must outlive the exit handlers that give the
  // terminal back.
  static LinuxPlatform platform(std::move(*folder));
  platformInUse = &platform;
  std::string problem;
  if (!platform.OpenTerminal(problem)) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 1;
  }
  SetPlatform(&platform);
  StartUp(parameters);
}

void Unexpected(const char* what) {
  if (platformInUse != nullptr) platformInUse->CloseTerminal();
  std::fprintf(stderr, "tamsel: unexpected error: %s\n", what);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    Unexpected(e.what());
  } catch (...) {
    Unexpected("an unknown exception");
  }
  return 1;
}
