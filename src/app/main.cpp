// Tamsel's entry on Linux. The checks that can refuse to start come before
// anything is drawn: the drive named on the command line must have something
// to stand on, and the terminal must be one of at least 80 x 25 cells. Then
// the terminal platform is installed and the duplicator starts; it never
// returns, every way out ends through the platform's Exit, which gives the
// terminal back.
#include <cstdio>
#include <string>
#include <vector>

#include "app/startup.h"
#include "linux/information.h"
#include "linux/linux_platform.h"
#include "system/platform.h"

int main(int argc, char** argv) {
  using namespace tamsel;
  const std::vector<std::string> parameters(argv + 1, argv + argc);

  if (const auto text = InformationText(parameters)) {
    std::fputs(text->c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }

  const char driveLetter = parameters.empty() || parameters[0].empty() ? 'A' : parameters[0][0];
  if (const std::string problem = DriveSetupProblem(driveLetter); !problem.empty()) {
    std::fputs(problem.c_str(), stderr);
    return 1;
  }

  static LinuxPlatform platform;
  std::string problem;
  if (!platform.OpenTerminal(problem)) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 1;
  }
  SetPlatform(&platform);
  StartUp(parameters);
}
