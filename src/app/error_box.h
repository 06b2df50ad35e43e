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

}  // namespace tamsel
