#include "app/startup.h"

#include <cstdlib>
#include <new>

#include "app/dialogs.h"
#include "app/duplication_log.h"
#include "app/error_box.h"
#include "app/gang.h"
#include "app/help.h"
#include "app/media.h"
#include "app/settings.h"
#include "app/state.h"
#include "app/switches.h"
#include "app/copy_engine.h"
#include "keyboard/mouse.h"
#include "menus/start_library.h"
#include "screen/boxes.h"
#include "screen/cursor.h"
#include "screen/screen.h"
#include "system/detection.h"
#include "system/platform.h"
#include "system/utilities.h"
#include "text/conversions.h"
#include "windows/message_box.h"

namespace tamsel {

namespace {

// Used when the heap cannot give the settings record, so that every later
// reader still finds one (filled with the defaults by LoadSettings).
SettingsRecord FallbackSettings;

void AllocateSettings() {
  Settings = nullptr;
  if (Sys().MaxAvail() >= static_cast<int32_t>(sizeof(SettingsRecord))) {
    Settings = new (std::nothrow) SettingsRecord();
  }
  if (Settings == nullptr) {
    FallbackSettings = SettingsRecord();
    Settings = &FallbackSettings;
  }
}

void FreeSettings() {
  if (Settings != &FallbackSettings) delete Settings;
  Settings = nullptr;
}

[[noreturn]] void DoItAgain() {
  if (!FileExists(SwapFileName)) {
    // Nothing can be copied: the run has failed, whichever button ends it.
    RunFailed = true;
    ErrorCode = dos::FileNotFound;
    ShowError();
    Shutdown();
  }
  // Held before its size is taken: another run must not make it anew meanwhile.
  HoldSwapFile();
  // Only a whole image can be written back: a swap file cut short (by an
  // abort while reading) or of a foreign size would give targets that fail
  // the size check or a progress bar over no sectors.
  int32_t size = FileSizeOf(SwapFileName);
  ClassifyMedia(FromSwapFile);
  if (TypeOfWholeImage(size) == media::Unsupported || MediaType == media::Unsupported) {
    RunFailed = true;
    if (SoundOn) AttentionTones();
    MessageBoxOk("", "Program halted - Unsupported drive type . . .");
    Shutdown();
  }
  // The copies are made from the swap file as it stands.
  SourceName = Sys().TrueName(SwapFileName);
  DrawCopyBox();
  // The image is fingerprinted before the first target is written from it;
  // every target then gets what was there at this moment, or nothing.
  FingerprintSwapFile();
  ShowProgress(9);
  CopiesLoop();
  Shutdown();
}

// What the run came to, for standard output when the program ends: the
// copies written, verified, incomplete and salvaged, the sectors missing
// from the image and why, the records the duplication log
// is missing, and where the swap file is.
std::string ExitReport() {
  auto copies = [](uint16_t n) { return std::to_string(n) + (n == 1 ? " copy" : " copies"); };
  std::string text = "tamsel: " + copies(CopiesWritten) + " written, " +
                     std::to_string(CopiesVerified) + " verified, " +
                     std::to_string(CopiesIncomplete) + " incomplete" +
                     (CopiesSalvaged > 0 ? ", " + std::to_string(CopiesSalvaged) + " salvaged" : "") +
                     ".\n";
  if (UnreadableSectors > 0) {
    text += "tamsel: " + std::to_string(UnreadableSectors) +
            " sectors of the source could not be read; the swap file holds zeros there.\n";
  }
  if (LostImageSectors > 0) {
    text += "tamsel: " + std::to_string(LostImageSectors) +
            " sectors of the image were lost: the swap file could not take them; the copies "
            "hold zeros there.\n";
  }
  if (CopiesSalvaged > 0) {
    text += "tamsel: a salvaged copy is the image as far as the image goes; it is not a whole "
            "copy of the source.\n";
  }
  if (LogRecordsLost > 0) {
    text += "tamsel: " + std::to_string(LogRecordsLost) +
            (LogRecordsLost == 1 ? " log record" : " log records") + " could not be written to " +
            LogPath() + ".\n";
  }
  text += GangReport();
  if (FileExists(SwapFileName)) {
    text += "tamsel: swap file " + Sys().TrueName(SwapFileName) + " (kept for DOITAGAIN).\n";
  }
  return text;
}

// The exit status tells a script what the run came to: 0 when every target
// begun was completed (and verified when asked) from a whole image, or when
// nothing was written; 2 when a copy is incomplete or salvaged, a copy error
// was ended with Abort, a record of the duplication log could not be
// written, or the run could not copy at all.
int ExitStatus() {
  if (RunFailed || CopiesIncomplete > 0 || CopiesSalvaged > 0 || LogRecordsLost > 0) return 2;
  if (VerifyAfterWrite && CopiesVerified != CopiesWritten) return 2;
  return 0;
}

}  // namespace

bool CheckIo() {
  TakeServiceError(Sys().TakeIoResult());
  return ErrorCode != 0;
}

void TakeServiceError(uint16_t code) {
  ErrorCode = static_cast<int16_t>(code);
  ErrorCause = code != 0 ? Sys().LastSystemError() : SystemError{};
  ErrorCauseCode = ErrorCode;
}

void Shutdown() {
  // A target cut short is counted and logged before anything else; no box
  // is shown on the way out.
  if (CountTargetCutShort()) {
    LogWarningShown = true;
    LogTargetWrite();
  }
  // The gang's drives cut short are counted and logged the same way.
  LogWarningShown = true;
  CountGangCutShort();
  CloseSwapFile();
  if (BlinkSwitched) SetBlink(true);
  if (Settings != nullptr) FreeSettings();
  Sys().WriteStandardOutput(ExitReport());
  Sys().Exit(ExitStatus());
  std::abort();  // a platform whose exit came back
}

void MainKeyHook(KeyCode& key, uint8_t& /*column*/, uint8_t& /*row*/) {
  // The key is swallowed after the action as well: the help and the question
  // read keys of their own, and the key that closed them must not reach the
  // dialog that was waiting (an Enter would answer it).
  if (key == KeyCtrlC || key == KeyEsc || key == KeyAltX) {
    key = 0;
    ConfirmExit();
    key = 0;
  } else if (key == KeyF1) {
    key = 0;
    ShowHelp();
    key = 0;
  }
}

void ReadCopiesParameter() {
  CopiesRequested = 1;
  std::string text = ParamStr(2).substr(0, 20);
  // Plain character order: "7" and "10" pass, "0..." and "100" do not.
  if (text.empty() || text[0] < '1' || text > std::string("99")) return;
  // The conversion keeps only the low 16 bits of a number, so that "65541"
  // would come out as 5. Starting with 1 to 9, a number from 1 to 99 has at
  // most two digits; anything longer is out of range.
  int16_t copies = text.size() <= 2 ? TextToNumber(text) : 0;
  CopiesRequested = copies >= 1 && copies <= 99 ? copies : 1;
}

void ReadDriveParameter() {
  std::string text = ParamStr(1).empty() ? std::string("A") : ParamStr(1).substr(0, 10);
  char letter = text[0];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  DriveLetter = letter;
  DriveNumber = DriveLetterToNumber(letter);
  if (DriveNumber != 1 && DriveNumber != 2) {
    SetDialogColours(NormalDialogs);
    MessageBoxOk("Procedure",
                 "Type in a drive letter: [~A~] or [~B~].|TAMSEL will only copy to these two drives.");
    Shutdown();
  }
}

void StartUp(const std::vector<std::string>& parameters) {
  // A record left over from an earlier run in the same process (a test that
  // ended without the shutdown) is given back first.
  if (Settings != nullptr) FreeSettings();
  ResetState();
  ResetGang();
  CommandLine = parameters;
  StartLibrary();
  AllocateSettings();
  // A request to end from outside (a termination signal) leaves the same way
  // as every other exit.
  Sys().SetTerminationHandler(Shutdown);
  OverwriteCheck = true;
  SoundOn = true;
  if (DisplayType == display::McgaColour || DisplayType == display::EgaColour ||
      DisplayType == display::VgaColour) {
    BlinkSwitched = true;
    SetBlink(false);
  } else {
    BlinkSwitched = false;
  }
  MoveMouse(1, 25);
  SetKeyHook(MainKeyHook);
  LoadSettings();
  DialogFrameStyle = box::SingleAlt;
  ClearRow(1, Settings->TitleColour());
  ClearRow(25, Settings->TitleColour());
  DrawBackground();
  ReadCopiesParameter();
  ReadDriveParameter();
  ApplySwitches(CommandLine);
  if (SwitchGiven(CommandLine, SwitchEffect::DoItAgain)) DoItAgain();
  ReadSource();
  CopiesLoop();
  Shutdown();
}

}  // namespace tamsel
