/*
 * Tests the command-line layer. InformationText decides whether an argument list is answered with
 * usage or version text instead of a duplication. UnknownArgumentText gives the refusal text for
 * an argument the program does not accept, or an empty string. Each name in the Switches() table
 * must also appear in the README, the manual page and the fuzz dictionary, which are read from the
 * source tree.
 */
#include "app/switches.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tamsel {
namespace {

enum class Answer { None, Usage, Version };

struct CommandLineCase {
  std::vector<std::string> parameters;
  Answer expected;
};

// No text means a duplication runs. Text that starts with "Usage: tamsel" counts as usage, and any
// other text counts as version. rfind at position 0 is a prefix test.
Answer AnswerOf(const std::vector<std::string>& parameters) {
  const auto text = InformationText(parameters);
  if (!text) return Answer::None;
  return text->rfind("Usage: tamsel", 0) == 0 ? Answer::Usage : Answer::Version;
}

// The earlier of --help and --version decides the answer, wherever it stands. For example,
// --version then --help gives Version. Only the exact lower-case spellings count.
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
    // Each parameter is put in brackets so that an empty argument still shows in a failure
    // message, as "[]".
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

TEST(InformationTest, AnArgumentTheProgramDoesNotKnowIsRefusedByName) {
  struct Case {
    std::vector<std::string> parameters;
    const char* refusal;  // the first line on standard error; empty: accepted
  };
  // The accepted cases include counts such as 0, 100, 07 and -5 and the drive C:, because the
  // duplicator deals with those itself. A switch typed in the wrong case gets a "did you mean"
  // hint. The first position is checked as a drive and the second as a count. Only the first
  // unknown argument is named, and a newline in it is printed as '?'.
  const std::vector<Case> cases = {
      // What the duplicator reads, including the drives and counts it turns
      // down or corrects on its own screen.
      {{}, ""},
      {{"A:"}, ""},
      {{"a"}, ""},
      {{"B:", "3"}, ""},
      {{"b", "99", "SOUNDON=NO", "OVERWRITE=YES", "VERIFY=YES", "DOITAGAIN"}, ""},
      {{"C:"}, ""},
      {{"1"}, ""},
      {{"A:", "0"}, ""},
      {{"A:", "100"}, ""},
      {{"A:", "07"}, ""},
      {{"A:", "-5"}, ""},
      {{"A:", "DOITAGAIN"}, ""},
      {{"", "", "VERIFY=YES"}, ""},
      {{"SOUNDON=NO"}, ""},
      {{"A:", "2", "--help"}, ""},
      // Typos.
      {{"A:", "3", "verify=yes"},
       "tamsel: unknown argument 'verify=yes'; did you mean VERIFY=YES?"},
      {{"A:", "3", "Overwrite=Yes"},
       "tamsel: unknown argument 'Overwrite=Yes'; did you mean OVERWRITE=YES?"},
      {{"doitagain"}, "tamsel: unknown argument 'doitagain'; did you mean DOITAGAIN?"},
      {{"A:", "--HELP"}, "tamsel: unknown argument '--HELP'; did you mean --help?"},
      {{"FOO"}, "tamsel: unknown argument 'FOO': the first argument is the drive, A: or B:"},
      {{"-h"}, "tamsel: unknown argument '-h': the first argument is the drive, A: or B:"},
      {{"A::"}, "tamsel: unknown argument 'A::': the first argument is the drive, A: or B:"},
      {{"12"}, "tamsel: unknown argument '12': the first argument is the drive, A: or B:"},
      {{"A:", "--bogus"},
       "tamsel: unknown argument '--bogus': the second argument is the number of copies, 1 to 99"},
      {{"A:", "5X"},
       "tamsel: unknown argument '5X': the second argument is the number of copies, 1 to 99"},
      {{"A:", "B:"},
       "tamsel: unknown argument 'B:': the second argument is the number of copies, 1 to 99"},
      {{"A:", "3", "FOO"}, "tamsel: unknown argument 'FOO'"},
      {{"A:", "3", "4"}, "tamsel: unknown argument '4'"},
      {{"A:", "3", ""}, "tamsel: unknown argument ''"},
      {{"A:", "3", "VERIFY=YES", "SOUNDON=N0", "bogus"},
       "tamsel: unknown argument 'SOUNDON=N0'"},
      {{"A:", "3", "line\nbreak"}, "tamsel: unknown argument 'line?break'"},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const auto& p : c.parameters) line += "[" + p + "]";
    SCOPED_TRACE("command line " + line);
    const std::string text = UnknownArgumentText(c.parameters);
    // An empty expected refusal means the arguments are accepted and no text comes back. Otherwise
    // the refusal is followed by a line that points to --help.
    if (*c.refusal == '\0') {
      EXPECT_EQ(text, "");
    } else {
      EXPECT_EQ(text, std::string(c.refusal) + "\nTry 'tamsel --help'.\n");
    }
  }
}

// Reads a file under TAMSEL_SOURCE_DIR into a string. A file that is missing gives an empty
// string, which the test below stops on with ASSERT_FALSE.
std::string SourceFile(const std::string& path) {
  std::ifstream file(std::string(TAMSEL_SOURCE_DIR) + "/" + path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The manual page writes a minus sign as "\-".
std::string InRoff(const std::string& text) {
  std::string written;
  for (char c : text) written += c == '-' ? std::string("\\-") : std::string(1, c);
  return written;
}

TEST(SwitchesTest, EverySwitchIsNamedInTheReadmeTheManualPageAndTheFuzzDictionary) {
  const std::string readme = SourceFile("README.md");
  const std::string manual = SourceFile("man/tamsel.1");
  const std::string dictionary = SourceFile("fuzz/command_line.dict");
  ASSERT_FALSE(readme.empty());
  ASSERT_FALSE(manual.empty());
  ASSERT_FALSE(dictionary.empty());
  for (const SwitchRow& row : Switches()) {
    const std::string name(row.text);
    EXPECT_NE(readme.find(name), std::string::npos) << name << " is not in README.md";
    EXPECT_NE(manual.find(InRoff(name)), std::string::npos) << name << " is not in man/tamsel.1";
    // The dictionary must hold each switch in quotes at the end of a line, so a name that only
    // appears inside another entry does not count.
    EXPECT_NE(dictionary.find("\"" + name + "\"\n"), std::string::npos)
        << name << " is not in fuzz/command_line.dict";
  }
}

}  // namespace
}  // namespace tamsel
