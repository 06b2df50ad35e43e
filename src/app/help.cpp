/*
 * Shows the help screen and asks the exit question. Both switch the key hook to NoKeyHook while
 * they are up and put MainKeyHook back afterwards, so a second F1 or Esc cannot open either of
 * them again on top of itself. ShowHelp opens a full-screen window, draws each row of a fixed
 * table, waits for one key and closes the window. ConfirmExit ends the program through Shutdown on
 * Yes and otherwise returns to the prompt.
 */
#include "app/help.h"

#include "app/startup.h"
#include "app/state.h"
#include "keyboard/keys.h"
#include "screen/compose.h"
#include "screen/cursor.h"
#include "screen/screen.h"
#include "system/utilities.h"
#include "windows/message_box.h"
#include "windows/window_stack.h"

namespace tamsel {

namespace {

// row is the screen row the line goes on. A centred line is drawn in the title colour, and any
// other line starts at column 5.
struct HelpLine {
  uint8_t row;
  bool centred;
  const char* text;
};

// The rows are not consecutive: the missing numbers stay blank inside the window.
constexpr HelpLine HelpText[] = {
    {1, true, "Tamsel v2.0b  -  one-pass diskette duplicator, free to copy and share"},
    {2, false, "Tamsel is a one-pass disk duplication program that competely eliminates"},
    {3, false, "the need to swap floppy disks.  TAMSEL was designed to be run from the"},
    {4, false, "parent program WQ.EXE.  WQ will  take care of erasing the swap file and"},
    {5, false, "cleaning up your screen.  TAMSEL by itself will not do this."},
    {7, false, "Tamsel will copy the following disk sizes: 360K      720K"},
    {8, false, "                                           1.2M     1.44M"},
    {10, false, "Source = Original disk with the files/program you wish to duplicate."},
    {11, false, "Destination = New disk your are creating."},
    {13, true, "Examples"},
    {14, true, "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"},
    {15, false, "If you start Tamsel with just the command Tamsel, then it will default to"},
    {16, false, "to your [A:]"},
    {18, false, "The command line options are:"},
    {19, false, "Tamsel [DRIVE] [Number of copies]"},
    {21, false, "Example: Tamsel A: 5  ( Makes 5 copies of the disk in drive A)"},
    {22, false, "Example: Tamsel B:    ( Makes 1 copy of the disk in drive B)"},
    {24, true, "Press the any key to exit help . . ."},
};

}  // namespace

void ShowHelp() {
  HideCursor();
  SetKeyHook(NoKeyHook);
  // A handle of 0 means the window could not be opened.
  WindowHandle handle = OpenWindow(1, 1, 80, 25, box::Sunken);
  if (handle == 0) {
    // No memory for the window: the prompt behind stays as it was.
    SetKeyHook(MainKeyHook);
    ShowCursor();
    return;
  }
  // All four colour slots take the title colour, so frame, interior and title look alike.
  for (uint8_t slot : {FrameSlot, SpareSlot, InteriorSlot, TitleSlot}) SetWindowColour(handle, slot, Settings->TitleColour());
  ActivateWindow(handle);
  SetAbsolute(true);
  for (const HelpLine& line : HelpText) {
    if (line.centred) {
      WriteCentred(line.row, Settings->TitleColour(), line.text);
    } else {
      WriteCharsAt(5, line.row, line.text);
    }
  }
  RefreshScreen();
  // Waits for one key. FlushKeys then drops any keys already queued behind it, so that they do not
  // reach the prompt that was waiting.
  GetKey();
  FlushKeys();
  CloseWindow(handle);
  SetAbsolute(false);
  SetKeyHook(MainKeyHook);
  ShowCursor();
}

void ConfirmExit() {
  SetKeyHook(NoKeyHook);
  // The tones sound only when sound is on.
  if (SoundOn) AttentionTones();
  ShowCursor();
  DialogResult = AskYesNo("", "^Please Confirm request.|^Are you sure you want to exit now?");
  // A result of 1 is Yes. Shutdown never returns, so the hook is restored below only after No.
  if (DialogResult == 1) Shutdown();
  SetKeyHook(MainKeyHook);
}

}  // namespace tamsel
