// The command line's answers given before the terminal or the drives are
// touched: the two information options, --help and --version, on standard
// output, and the refusal of an argument the program does not know.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tamsel {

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
