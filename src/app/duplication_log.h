// The duplication log: when TAMSEL_LOG names a file, one line of JSON is
// appended to it for every target written, a fixity record of what the copy
// came to.
#pragma once

#include <string>

namespace tamsel {

// The line for the target just written: the time, the drive, the diskette
// type, the SHA-256 of the swap file's image, the result ("written",
// "verified" or "incomplete"), the sectors not written and the sectors of
// the image that could not be read from the source.
std::string LogLine(const std::string& time, const std::string& digest);

// Appends the line of the target just written when a log is asked for. A log
// that cannot be written is said once in a box, and copying goes on.
void LogTargetWrite();

// The SHA-256 of the swap file's image, worked out once per image; empty
// when the swap file cannot be read.
std::string SwapImageDigest();

}  // namespace tamsel
