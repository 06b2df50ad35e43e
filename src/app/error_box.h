// The one error box of the duplicator: the error in words, Abort or Retry.
#pragma once

#include <cstdint>
#include <string>

namespace tamsel {

// The message for an error code; "^Unknown error" for any code without one.
std::string ErrorMessage(int16_t code);

// Shows the message for ErrorCode. Abort ends the program; Retry returns with
// ErrorCode 0 and the normal dialog colours.
void ShowError();

// The error box of a copy step, with a third button, Ignore. The message is
// the one for ErrorCode, or `message` when it is not empty. Abort ends the
// program; true for Retry (the step is to be repeated), false for Ignore
// (the step is given up and copying goes on).
bool ShowCopyError(const std::string& message = "");

}  // namespace tamsel
