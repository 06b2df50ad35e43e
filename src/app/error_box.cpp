/*
 * Turns an error code into the text of a message box and runs the one Abort/Retry box, with Ignore
 * for copy steps. ErrorMessage looks the code up in a fixed table; RunErrorBox uses that text when
 * no text is passed, adds the system's reason through CauseLine, and shows the box. It reads and
 * resets the shared ErrorCode, ErrorCause and DialogResult, so ErrorCode must be set before either
 * entry point is called.
 */
#include "app/error_box.h"

#include "app/settings.h"
#include "app/startup.h"
#include "app/state.h"
#include "keyboard/keys.h"
#include "screen/cursor.h"
#include "system/platform.h"
#include "system/utilities.h"
#include "text/strings.h"
#include "windows/message_box.h"

namespace tamsel {

namespace {

// A code and its box text, written with the box's own marks: "|" starts a new line, as FailureText
// relies on when it keeps only the first line.
struct ErrorText {
  int16_t code;
  const char* message;
};

// Searched front to back with the first match taken, so a code listed twice would only ever show
// its first text.
constexpr ErrorText Messages[] = {
    {static_cast<int16_t>(dos::FileNotFound), "^File not Found."},
    {static_cast<int16_t>(dos::PathNotFound), "^Path not found "},
    {static_cast<int16_t>(dos::TooManyOpenFiles), "^Too Many Open Files "},
    {static_cast<int16_t>(dos::AccessDenied), "^Access Denied "},
    {static_cast<int16_t>(dos::InvalidHandle), "Invalid handle"},
    {8, "^Not enough memory. "},
    {10, "^Invalid environment "},
    {11, "^Invalid format "},
    {12, "^Invalid file access code."},
    {15, "^Invalid drive number."},
    {static_cast<int16_t>(dos::NoMoreFiles), "^No More Files Allowed"},
    {static_cast<int16_t>(dos::SharingViolation),
     "^Cannot use the swap file _Temp.%_%:|^it is another file under a second name."},
    {static_cast<int16_t>(dos::LockViolation),
     "^The swap file _Temp.%_% is in use:|^another copy run is using it."},
    {static_cast<int16_t>(dos::ReadPastEnd), "^Disk Read Error"},
    {static_cast<int16_t>(dos::WriteFailed), "^Disk Write Error"},
    {150, "^Disk is write-protected."},
    {static_cast<int16_t>(dos::DriveNotReady), "^Drive not ready."},
    {static_cast<int16_t>(dos::InvalidDiskChange),
     "^Invalid disk change.|^Diskette changed while it was copied."},
    {154, "^CRC error in data."},
    {155, "^Bad drive request structure length."},
    {156, "^Disk seek error."},
    {157, "^Unkown media type."},
    {158, "^Sector not found."},
    {160, "^Device write fault."},
    {161, "^Device read fault."},
    {162, "^Hardware failure."},
    {static_cast<int16_t>(dos::DiskBadSectors), "^Disk has bad Sectors."},
    {static_cast<int16_t>(dos::DiskWriteProtected), "^Not able to write data|^You must abort..."},
    {static_cast<int16_t>(dos::DiskSectorNotFound), "^Disk has bad Clusters."},
    {static_cast<int16_t>(dos::DiskCrcError), "^Disk has bad Clusters."},
    {static_cast<int16_t>(dos::DiskNotReady), "^Not reading drive."},
    {copy_error::SwapFileChanged, "^The swap file _Temp.%_% has changed|^since the source was read."},
    {copy_error::SourceAsTarget, "^This is the SOURCE diskette.|^Insert another one to copy onto."},
};

}  // namespace

std::string CauseLine(const SystemError& cause) {
  // For example, a cause named "_Temp.%_%" with reason "No space left on device" gives "_Temp.%_%:
  // No space left on device".
  std::string line = cause.name + ": " + cause.reason;
  // "~" and "|" would be read as marks of the box's text.
  for (char& c : line) {
    if (c == '~' || c == '|') c = '?';
  }
  // Cut at the start: the end holds the file's own name and the reason.
  return KeepEnd(line, MessageBoxTextWidth);
}

std::string ErrorMessage(int16_t code) {
  // A linear scan of the table; any code not found falls through to the generic text below.
  for (const ErrorText& e : Messages) {
    if (e.code == code) return e.message;
  }
  return "^Unknown error";
}

namespace {

constexpr KeyCode AbortHotKey = 'A';
constexpr KeyCode RetryHotKey = 'R';
constexpr KeyCode IgnoreHotKey = 'I';

// The box itself: the message (the table's text for ErrorCode when empty),
// Abort and Retry, and Ignore when asked for. Abort ends the program;
// otherwise the normal colours are back and ErrorCode is 0.
int16_t RunErrorBox(const std::string& text, bool withIgnore) {
  SetDialogColours(ErrorDialogs);
  if (SoundOn) AttentionTones();
  ShowCursor();
  // An empty text means the caller relies on ErrorCode alone.
  std::string message = text.empty() ? ErrorMessage(ErrorCode) : text;
  // What failed, in the system's own words, when the system said.
  if (ErrorCause.code != 0 && ErrorCauseCode == ErrorCode) {
    message += "|^" + CauseLine(ErrorCause);
  }
  ErrorCause = {};
  // Keys typed before the box appeared must not answer it.
  FlushKeys();
  // Buttons count from 1 in order: Abort is 1, Retry 2, Ignore 3; without Ignore its hotkey is 0.
  DialogResult = MessageBox(" Recommend (A)bort ", message, "  ~A~bort  ", "  ~R~etry  ",
                            withIgnore ? "  ~I~gnore  " : "", AbortHotKey, RetryHotKey,
                            withIgnore ? IgnoreHotKey : 0, 1, 0);
  if (DialogResult == 1) {
    // The run is marked failed before Shutdown.
    RunFailed = true;
    Shutdown();
  }
  SetDialogColours(NormalDialogs);
  HideCursor();
  ErrorCode = 0;
  return DialogResult;
}

}  // namespace

void ShowError() { RunErrorBox("", false); }

// Only Retry (2) gives true; Ignore (3) gives false.
bool ShowCopyError(const std::string& message) { return RunErrorBox(message, true) == 2; }

}  // namespace tamsel
