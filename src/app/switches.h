// The command line's switches, in one table: how each is typed, what it
// does, and its lines in the usage text. The reading of the switches at
// start-up, the usage that --help shows and the refusal of an argument the
// program does not know all come from it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tamsel {

// What a switch does.
enum class SwitchEffect {
  SetFlag,    // sets a flag of the duplicator's state
  DoItAgain,  // writes targets from the swap file instead of reading a source
  Usage,      // shows the usage instead of a duplication
  Version,    // shows the version instead of a duplication
};

struct SwitchRow {
  const char* text;  // exactly as it must be typed
  SwitchEffect effect;
  bool* flag;        // SetFlag: the flag of the state it sets...
  bool value;        // ...and the value it gives it
  const char* help;  // its lines in the usage text, "\n" between them
};

// Every switch the command line knows.
std::span<const SwitchRow> Switches();

// Sets the flags of the switches on the command line (anywhere on it).
void ApplySwitches(const std::vector<std::string>& parameters);

// True when a switch with this effect is on the command line.
bool SwitchGiven(const std::vector<std::string>& parameters, SwitchEffect effect);

// The text that the command line asks for instead of a duplication: the
// usage when a parameter is exactly "--help", the version when one is
// exactly "--version" (the first of the two on the line wins). Any other
// command line gives nothing and is read by the duplicator as usual.
std::optional<std::string> InformationText(const std::vector<std::string>& parameters);

// The refusal of the first argument the program does not know, for standard
// error: a line naming it (and the switch meant, when only the letter case
// differs), then a pointer to --help. Empty when every argument is known: a
// drive first (one letter or digit, with or without ":"; any drive but A or
// B is refused later, on the screen), a number of copies second (digits,
// with or without a sign; one out of 1 to 99 gives 1 copy), and the
// switches, written exactly so, anywhere. An empty drive or count is as if
// it were not given.
std::string UnknownArgumentText(const std::vector<std::string>& parameters);

}  // namespace tamsel
