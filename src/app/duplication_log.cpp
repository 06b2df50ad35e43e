#include "app/duplication_log.h"

#include <cstdio>

#include "app/copy_engine.h"
#include "app/media.h"
#include "app/settings.h"
#include "app/state.h"
#include "system/digest.h"
#include "system/platform.h"
#include "system/utilities.h"
#include "windows/message_box.h"

namespace tamsel {

namespace {

constexpr const char* LogVariable = "TAMSEL_LOG";

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// The local date and time, as ISO 8601 writes them.
std::string Now() {
  const DosDate date = Sys().GetDate();
  const DosTime time = Sys().GetTime();
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u", unsigned{date.year},
                unsigned{date.month}, unsigned{date.day}, unsigned{time.hours},
                unsigned{time.minutes}, unsigned{time.seconds});
  return text;
}

// Appends the text to the file, which is made when it does not exist.
bool Append(const std::string& path, const std::string& text) {
  FileHandle file = Sys().FileOpen(path, 1, FileAccess::ReadWrite);
  if (Sys().TakeIoResult() == dos::FileNotFound) file = Sys().FileCreate(path, 1);
  if (Sys().TakeIoResult() != 0 || file == 0) return false;
  Sys().FileSeek(file, 0, SeekOrigin::End);
  bool ok = Sys().TakeIoResult() == 0;
  if (ok) {
    Sys().BlockWrite(file, reinterpret_cast<const uint8_t*>(text.data()),
                     static_cast<uint16_t>(text.size()), nullptr);
    ok = Sys().TakeIoResult() == 0;
  }
  Sys().FileClose(file);
  return Sys().TakeIoResult() == 0 && ok;
}

// A name shown in a box as it is: the box's own marks in it are not taken
// as marks.
std::string Shown(const std::string& name) {
  std::string out = name.substr(0, 60);
  for (char& c : out) {
    if (c == '~' || c == '|' || c == '^') c = '?';
  }
  return out;
}

// The line for the target just written: the time, the drive, the diskette
// type, the SHA-256 of the image (its fingerprint), the result ("written",
// "verified", "salvaged" or "incomplete"), the sectors not written and the sectors of
// the image that could not be read from the source.
std::string LogLine(const std::string& time, const std::string& digest) {
  return "{\"time\":" + JsonString(time) + ",\"drive\":" + JsonString(std::string(1, DriveLetter) + ":") +
         ",\"type\":" + JsonString(TypeNameOf(MediaType)) +
         ",\"sha256\":" + (digest.empty() ? std::string("null") : JsonString(digest)) +
         ",\"result\":" + JsonString(TargetResult()) +
         ",\"sectors_not_written\":" + std::to_string(SectorsNotWritten) +
         ",\"unreadable_source_sectors\":" + std::to_string(UnreadableSectors) + "}\n";
}

}  // namespace

void LogTargetWrite() {
  const std::string path = Sys().EnvironmentVariable(LogVariable);
  if (path.empty()) return;
  if (Append(path, LogLine(Now(), Fingerprint.sha256)) || LogWarningShown) return;
  LogWarningShown = true;
  SetDialogColours(ErrorDialogs);
  if (SoundOn) AttentionTones();
  MessageBoxOk(" Warning ", "^The duplication log cannot be written:|^" + Shown(path) +
                                "|^Copying goes on without it.");
  SetDialogColours(NormalDialogs);
}

}  // namespace tamsel
