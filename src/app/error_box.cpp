#include "app/error_box.h"

#include "app/settings.h"
#include "app/startup.h"
#include "app/state.h"
#include "keyboard/keys.h"
#include "screen/cursor.h"
#include "system/platform.h"
#include "system/utilities.h"
#include "windows/message_box.h"

namespace tamsel {

namespace {

struct ErrorText {
  int16_t code;
  const char* message;
};

constexpr ErrorText Messages[] = {
    {2, "^File not Found."},
    {3, "^Path not found "},
    {4, "^Too Many Open Files "},
    {5, "^Access Denied "},
    {6, "Invalid handle"},
    {8, "^Not enough memory. "},
    {10, "^Invalid environment "},
    {11, "^Invalid format "},
    {12, "^Invalid file access code."},
    {15, "^Invalid drive number."},
    {18, "^No More Files Allowed"},
    {static_cast<int16_t>(dos::SharingViolation),
     "^Cannot use the swap file _Temp.%_%:|^it is another file under a second name."},
    {100, "^Disk Read Error"},
    {101, "^Disk Write Error"},
    {150, "^Disk is write-protected."},
    {152, "^Drive not ready."},
    {154, "^CRC error in data."},
    {155, "^Bad drive request structure length."},
    {156, "^Disk seek error."},
    {157, "^Unkown media type."},
    {158, "^Sector not found."},
    {160, "^Device write fault."},
    {161, "^Device read fault."},
    {162, "^Hardware failure."},
    {0x020C, "^Disk has bad Sectors."},
    {0x0300, "^Not able to write data|^You must abort..."},
    {0x0408, "^Disk has bad Clusters."},
    {0x1004, "^Disk has bad Clusters."},
    {static_cast<int16_t>(0x8002), "^Not reading drive."},
};

}  // namespace

std::string ErrorMessage(int16_t code) {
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
  std::string message = text.empty() ? ErrorMessage(ErrorCode) : text;
  FlushKeys();
  DialogResult = MessageBox(" Recommend (A)bort ", message, "  ~A~bort  ", "  ~R~etry  ",
                            withIgnore ? "  ~I~gnore  " : "", AbortHotKey, RetryHotKey,
                            withIgnore ? IgnoreHotKey : 0, 1, 0);
  if (DialogResult == 1) Shutdown();
  SetDialogColours(NormalDialogs);
  HideCursor();
  ErrorCode = 0;
  return DialogResult;
}

}  // namespace

void ShowError() { RunErrorBox("", false); }

bool ShowCopyError(const std::string& message) { return RunErrorBox(message, true) == 2; }

}  // namespace tamsel
