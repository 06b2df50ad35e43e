#include "app/dialogs.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "app/copy_engine.h"
#include "app/error_box.h"
#include "app/gang.h"
#include "app/media.h"
#include "app/settings.h"
#include "app/startup.h"
#include "app/state.h"
#include "keyboard/keys.h"
#include "menus/menus.h"
#include "screen/boxes.h"
#include "screen/cursor.h"
#include "screen/screen.h"
#include "screen/view.h"
#include "system/detection.h"
#include "system/platform.h"
#include "system/utilities.h"
#include "text/conversions.h"
#include "text/strings.h"
#include "windows/message_box.h"

namespace tamsel {

namespace {

constexpr const char* OkCaption = "    ~O~k    ";
constexpr const char* QuitCaption = "   ~Q~uit   ";
constexpr KeyCode OkHotKey = 'O';
constexpr KeyCode QuitHotKey = 'Q';
constexpr uint8_t SpinnerColumn = 25;
constexpr uint8_t SpinnerRow = 23;

MenuRecord ChoiceRecord;
uint16_t ChoiceMenuResult = 0;

std::string DriveText() { return std::string(1, DriveLetter); }

// The prompt with Ok and Quit; Ok tells the drive that a diskette was put in.
void AskForDiskette(const std::string& text) {
  AskOkOrQuit(text);
  Sys().NewDisketteConfirmed(static_cast<uint8_t>(DriveNumber));
}

std::string WhyDriveIsEmpty() {
  return EmptyDriveText(Sys().WhyDriveEmpty(static_cast<uint8_t>(DriveNumber)), DriveLetter);
}

void RestoreAsterisk() { WriteAt(SpinnerColumn, SpinnerRow, Settings->BackColour(), "*"); }

}  // namespace

void AskOkOrQuit(const std::string& text) {
  DialogResult = MessageBox("", text, OkCaption, QuitCaption, "", OkHotKey, QuitHotKey, 0, 1, 0);
  if (DialogResult == 2) Shutdown();
  ErrorCode = 0;
}

bool IsSourceDiskette(uint8_t drive) {
  const MediumIdentity medium = Sys().IdentifyMedium(drive);
  return medium.present && medium.file && SourceMedium.present && medium == SourceMedium;
}

void ShowStatusReason(const std::string& text) {
  constexpr uint8_t StatusRow = 25;
  ClearRow(StatusRow, Settings->TitleColour());
  if (!text.empty()) WriteCentred(StatusRow, Settings->TitleColour(), text);
  // On a terminal of 24 rows the status row is out of sight unless asked
  // for: the reason must be seen while the prompt comes back.
  KeepStatusRowInSight(!text.empty());
}

std::string EmptyDriveText(const EmptyDrive& why, char driveLetter) {
  const std::string drive = std::string("Drive ") + driveLetter + ": ";
  // The path is cut at its start so that the line fits the row and keeps
  // the file's name.
  auto withPath = [&](const std::string& after) {
    const size_t room = TextColumns - 2 - drive.size() - after.size();
    return drive + KeepEnd(why.path, room) + after;
  };
  switch (why.reason) {
    case EmptyDriveReason::NoSuchPath:
      return withPath(" does not exist.");
    case EmptyDriveReason::NotADiskette:
      return withPath(" cannot hold a diskette.");
    case EmptyDriveReason::NoDiskette:
      return std::string("No diskette in drive ") + driveLetter + ":.";
    case EmptyDriveReason::None:
      break;
  }
  return {};
}

bool AnyFiles(std::string_view pattern) {
  return Sys().FindFirst(pattern, dos::AnyFileNoLabel).error == 0;
}

void ReadSource() {
  FlushKeys();
  ShowCursor();
  ClearRow(1, Settings->TitleColour());
  WriteCentred(1, Settings->TitleColour(), "Copies requested: " + NumberToText(CopiesRequested));
  ClearRow(25, Settings->TitleColour());
  SetDialogColours(NormalDialogs);
  while (true) {
    AskForDiskette("Insert ~SOURCE~ diskette in drive " + DriveText());
    if (CheckIo()) ShowError();
    const bool ready = DriveReady(static_cast<uint8_t>(DriveNumber));
    // The prompt comes back for an empty drive: the status row says why.
    ShowStatusReason(ready ? "" : WhyDriveIsEmpty());
    if (ready) break;
  }
  ClassifyMedia(FromDrive);
  if (MediaType == media::Unsupported) {
    RunFailed = true;
    if (SoundOn) AttentionTones();
    MessageBoxOk("", "Program halted - Unsupported drive type . . .");
    Shutdown();
  }
  CopyDisk(ReadToSwapFile);
}

void TargetCopy() {
  while (true) {
    ShowCursor();
    FlushKeys();
    SetDialogColours(NormalDialogs);
    AskForDiskette("Insert a blank formated diskette|^in ~TARGET~ drive " + DriveText());
    if (IsSourceDiskette(static_cast<uint8_t>(DriveNumber))) {
      // Refused before anything is read or written; Retry asks again.
      ErrorCode = copy_error::SourceAsTarget;
      ShowError();
      continue;
    }
    if (!OverwriteCheck || !AnyFiles(DriveText() + ":\\*.*")) break;
    if (SoundOn) AttentionTones();
    SetDialogColours(NormalDialogs);
    FlushKeys();
    DialogResult = AskYesNo("Warning", "^This disk contains files.|^~Overwrite~?");
    if (DialogResult == 1) break;
  }
  FlushKeys();
  LastDiskSize = Sys().DiskSize(static_cast<uint8_t>(DriveNumber));
  // An empty drive fails the size check below: the status row says why.
  ShowStatusReason(LastDiskSize < 0 ? WhyDriveIsEmpty() : "");
  if (CheckIo()) ShowError();
  if (LastDiskSize != TargetDiskSize) {
    SetDialogColours(ErrorDialogs);
    if (SoundOn) AttentionTones();
    MessageBoxOk(" Error ",
                 "Either the disk drive is not ready or you have |inserted a disk that is not the "
                 "~same size~ as the original.");
    SetDialogColours(NormalDialogs);
    return;
  }
  if (CheckIo()) ShowError();
  // A diskette pulled out after the size check: the user can Retry once it
  // is back, or Abort, instead of waiting on a drive that never answers.
  while (!DriveReady(static_cast<uint8_t>(DriveNumber))) {
    ErrorCode = dos::DriveNotReady;
    ShowError();
  }
  CopyDisk(WriteFromSwapFile);
}

namespace {

// The batch with a gang: rounds of as many drives as copies remain, the
// counter on row 1 counting diskettes.
void GangCopiesLoop() {
  while (CopiesLeft > 0) {
    ClearRow(1, Settings->TitleColour());
    if (CopiesRequested > 1) {
      WriteCentred(1, Settings->TitleColour(), "Copies remaining " + NumberToText(CopiesLeft));
    }
    const uint8_t drives = std::min(CopiesLeft, GangSize());
    GangRound(drives);
    CopiesLeft = static_cast<uint8_t>(CopiesLeft - drives);
  }
  ClearRow(1, Settings->TitleColour());
  CopiesRequested = 1;
}

}  // namespace

void CopiesLoop() {
  ShowCursor();
  ExtraCopies = 0;
  CopiesAtStart = static_cast<uint8_t>(CopiesRequested);
  CopiesLeft = static_cast<uint8_t>(CopiesRequested);
  if (GangInUse()) {
    GangCopiesLoop();
    ChoiceMenu();
  }
  const int16_t turns = CopiesRequested;
  for (int16_t turn = 1; turn <= turns; ++turn) {
    if (CopiesRequested > 1) {
      ClearRow(1, Settings->TitleColour());
      WriteCentred(1, Settings->TitleColour(), "Copies remaining " + NumberToText(CopiesLeft));
    }
    if (CopiesLeft == 1) {
      ClearRow(1, Settings->TitleColour());
      CopiesLeft = 0;
      CopiesRequested = 1;
    }
    TargetCopy();
    if (CopiesLeft > 0) --CopiesLeft;
  }
  ChoiceMenu();
}

namespace {

constexpr const char* SpinnerFrames[] = {"|", "/", "-", "\\"};
constexpr int32_t SpinnerFrameCentiseconds = 3;  // 30 ms
constexpr int32_t CentisecondsPerDay = 24 * 60 * 60 * 100;
size_t SpinnerFrame = 0;
int32_t SpinnerShownAt = -1;

int32_t CentisecondsOfDay() {
  const DosTime t = Sys().GetTime();
  return ((t.hours * 60 + t.minutes) * 60 + t.seconds) * 100 + t.hundredths;
}

}  // namespace

void Spinner() {
  // Called on every pass of the wait for a key: the next frame shows once
  // its time has come, and the wait itself sleeps until input or the next
  // pass, so a key is answered at once instead of after a round of frames.
  const int32_t now = CentisecondsOfDay();
  int32_t since = now - SpinnerShownAt;
  if (since < 0) since += CentisecondsPerDay;  // past midnight
  if (SpinnerShownAt >= 0 && since < SpinnerFrameCentiseconds) return;
  WriteAt(SpinnerColumn, SpinnerRow, Settings->BackColour(), SpinnerFrames[SpinnerFrame]);
  SpinnerFrame = (SpinnerFrame + 1) % std::size(SpinnerFrames);
  SpinnerShownAt = now;
}

void ChoiceMenu() {
  HideCursor();
  SetKeyHook(NoKeyHook);
  ResetMenu(ChoiceRecord);
  ChoiceRecord.Title = "Choice";
  ChoiceRecord.Items[0] = "Make (1) more copy";
  ChoiceRecord.Items[1] = "Make new ~source~ disk";
  ChoiceRecord.Items[2] = "Exit to Main Menu";
  ChoiceRecord.ItemCount = 3;
  ChoiceRecord.PicksPerLine = 1;
  ChoiceRecord.Numbering = 2;
  ChoiceRecord.Left = 2;
  ChoiceRecord.Top = 2;
  ChoiceRecord.FrameStyle = box::SingleAlt;
  ChoiceRecord.EscCancels = false;
  if (IsColour()) {
    ChoiceRecord.HotBarColour = Settings->AccentColour();
    ChoiceRecord.BarColour = Settings->SelectColour();
    ChoiceRecord.HotColour = Settings->HighlightColour();
    ChoiceRecord.TextColour = Settings->PanelColour();
    ChoiceRecord.FrameColour = Settings->BoxColour();
  } else {
    ChoiceRecord.HotBarColour = 0x70;
    ChoiceRecord.BarColour = 0x70;
    ChoiceRecord.HotColour = 0x0F;
    ChoiceRecord.TextColour = 0x0F;
    ChoiceRecord.FrameColour = 0x0F;
  }
  DialogResult = 3;
  // The choice is kept apart from DialogResult, which every dialog of the
  // copy that follows overwrites (Ignore in an error box leaves 3): only the
  // user's choice of the last item ends the program.
  int16_t choice = 3;
  do {
    SetIdleHook(Spinner);
    RunMenu(ChoiceRecord, true, DialogResult, ChoiceMenuResult);
    choice = DialogResult;
    if (choice == 1) {
      SetKeyHook(MainKeyHook);
      ++ExtraCopies;
      RestoreAsterisk();
      if (GangInUse()) {
        GangRound(1);
      } else {
        TargetCopy();
      }
      SetKeyHook(NoKeyHook);
      SetIdleHook(NoIdleHook);
    } else if (choice == 2) {
      SetKeyHook(MainKeyHook);
      CopiesRequested = CopiesAtStart;
      RestoreAsterisk();
      ReadSource();
      CopiesLoop();
    }
  } while (choice != 3);
  Shutdown();
}

}  // namespace tamsel
