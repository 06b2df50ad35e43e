// The program's entry, the command line and the one way out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "keyboard/keys.h"

namespace tamsel {

// Starts the modules, reads the settings and the command line and runs a
// duplication; never returns. The parameters are those of the command line
// without the program's name.
[[noreturn]] void StartUp(const std::vector<std::string>& parameters);

// Closes the swap file, switches blinking back on when it was switched off,
// frees the settings and ends the program with exit code 0.
[[noreturn]] void Shutdown();

// Takes the pending I/O result into ErrorCode; true when it is not 0.
bool CheckIo();
// Takes a code that a drive or file service has just given into ErrorCode,
// with the system's reason for it in ErrorCause.
void TakeServiceError(uint16_t code);

// The key hook of the prompts: Esc, Ctrl-C and Alt-X ask whether to exit, F1
// shows the help; each of them is swallowed (the key becomes 0).
void MainKeyHook(KeyCode& key, uint8_t& column, uint8_t& row);

// CopiesRequested from the second parameter: 1 to 99, otherwise 1.
void ReadCopiesParameter();
// DriveLetter and DriveNumber from the first parameter (A when none); any
// drive but A or B is refused with a message and ends the program.
void ReadDriveParameter();

}  // namespace tamsel
