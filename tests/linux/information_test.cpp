/*
 * Checks the text the program gives instead of running: InformationText takes the command-line
 * parameters and returns either nothing, the usage or the version. AnswerOf sorts that result by
 * whether it starts with the usage's first words. The tests check that only the exact options
 * bring an answer, that the first of them decides, and that the usage names every setting a user
 * meets and fits an 80-column terminal.
 */
#include "linux/information.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamsel {
namespace {

enum class Answer { None, Usage, Version };

struct CommandLineCase {
  std::vector<std::string> parameters;
  Answer expected;
};

Answer AnswerOf(const std::vector<std::string>& parameters) {
  const auto text = InformationText(parameters);
  if (!text) return Answer::None;
  // rfind starting at 0 can only match at the very start, so this is a prefix test; any other text
  // counts as the version.
  return text->rfind("Usage: tamsel", 0) == 0 ? Answer::Usage : Answer::Version;
}

TEST(InformationTest, OnlyTheExactOptionsAnswerInsteadOfADuplication) {
  const std::vector<CommandLineCase> cases = {
      {{}, Answer::None},
      {{"A:", "3", "SOUNDON=NO", "OVERWRITE=YES", "DOITAGAIN"}, Answer::None},
      {{"--help"}, Answer::Usage},
      {{"--version"}, Answer::Version},
      {{"B:", "2", "--help"}, Answer::Usage},
      {{"--version", "--help"}, Answer::Version},
      {{"--help", "--version"}, Answer::Usage},
      // Near misses are ordinary parameters: "-" is a refused drive letter.
      {{"--HELP"}, Answer::None},
      {{"-h"}, Answer::None},
      {{"--help=yes"}, Answer::None},
      {{"--versio"}, Answer::None},
      {{""}, Answer::None},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const auto& p : c.parameters) line += "[" + p + "]";
    EXPECT_EQ(AnswerOf(c.parameters), c.expected) << "command line " << line;
  }
}

TEST(InformationTest, UsageNamesEverythingAUserSetsOrFinds) {
  const std::string usage = InformationText({"--help"}).value();
  for (const char* needed :
       {"DRIVE", "COPIES", "1 to 99", "SOUNDON=NO", "OVERWRITE=YES", "DOITAGAIN", "--version",
        "TAMSEL_DRIVE_A", "TAMSEL_DRIVE_B", "/dev/fd0", "/dev/fd1", "_Temp.%_%", "WQ.INI",
        "Exit status", "NO_COLOR", "SIGTERM 143"}) {
    EXPECT_NE(usage.find(needed), std::string::npos) << needed;
  }
  // Fits an 80-column terminal.
  size_t start = 0;
  while (start < usage.size()) {
    size_t end = usage.find('\n', start);
    ASSERT_NE(end, std::string::npos) << "the usage ends with a newline";
    EXPECT_LE(end - start, 79u) << usage.substr(start, end - start);
    start = end + 1;
  }
}

}  // namespace
}  // namespace tamsel
