// The help screen (F1) and the exit question (Esc, Ctrl-C, Alt-X) of the
// prompts.
#pragma once

namespace tamsel {

// A full-screen window with the help text until any key or mouse button.
void ShowHelp();
// Asks whether to exit now; Yes ends the program, No returns.
void ConfirmExit();

}  // namespace tamsel
