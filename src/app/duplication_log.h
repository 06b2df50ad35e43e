// The duplication log: when TAMSEL_LOG names a file, one line of JSON is
// appended to it for every target written, a fixity record of what the copy
// came to.
#pragma once

#include <string>

namespace tamsel {

// Appends the line of the target just written when a log is asked for. A log
// that cannot be written is said once in a box, and copying goes on.
void LogTargetWrite();

}  // namespace tamsel
