// The one error box of the duplicator: the error in words, Abort or Retry.
#pragma once

#include <cstdint>
#include <string>

#include "system/platform.h"

namespace tamsel {

// Errors the duplicator finds itself, beyond those of DOS and the drives.
namespace copy_error {
// A chunk read from the swap file is not what went into it.
inline constexpr int16_t SwapFileChanged = 1101;
// The diskette offered as a target is the one the image was read from.
inline constexpr int16_t SourceAsTarget = 1102;
}  // namespace copy_error

// The message for an error code; "^Unknown error" for any code without one.
std::string ErrorMessage(int16_t code);
// The line that names what failed and the system's reason ("_Temp.%_%: No
// space left on device"), cut at its start to the width of a message box.
std::string CauseLine(const SystemError& cause);

// Shows the message for ErrorCode. Abort ends the program; Retry returns with
// ErrorCode 0 and the normal dialog colours.
void ShowError();

// The error box of a copy step, with a third button, Ignore. The message is
// the one for ErrorCode, or `message` when it is not empty. Abort ends the
// program; true for Retry (the step is to be repeated), false for Ignore
// (the step is given up and copying goes on).
bool ShowCopyError(const std::string& message = "");

}  // namespace tamsel
