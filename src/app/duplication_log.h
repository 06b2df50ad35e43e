// The duplication log: when TAMSEL_LOG names a file, one line of JSON is
// appended to it for every target written, a fixity record of what the copy
// came to.
#pragma once

#include <cstdint>
#include <string>

namespace tamsel {

// Appends the line of the target just written when a log is asked for. A
// line that cannot be written is counted in LogRecordsLost; the first one is
// said in a box, and copying goes on.
void LogTargetWrite();
// The same for a copy of the gang: its number in the run, the drive's letter
// and the image file or device written.
void LogTargetWrite(uint16_t copy, char drive, const std::string& target);

// The file the log goes to, as TAMSEL_LOG names it; empty when no log is
// asked for.
std::string LogPath();

}  // namespace tamsel
