// The two information options of the command line, --help and --version,
// answered on standard output before the terminal or the drives are touched.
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

}  // namespace tamsel
