#include "app/duplication_log.h"

#include <cstdio>

#include "app/copy_engine.h"
#include "app/media.h"
#include "app/settings.h"
#include "app/state.h"
#include "app/digest.h"
#include "system/platform.h"
#include "system/utilities.h"
#include "system/version.h"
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

// A name, or null when it is not known.
std::string JsonName(const std::string& name) {
  return name.empty() ? std::string("null") : JsonString(name);
}

// The local date and time with their offset from UTC, as ISO 8601 writes
// them: a reader elsewhere, or after a change to summer time, still knows
// the moment.
std::string Now() {
  const DosDate date = Sys().GetDate();
  const DosTime time = Sys().GetTime();
  const int offset = Sys().UtcOffsetMinutes();
  const unsigned away = static_cast<unsigned>(offset < 0 ? -offset : offset);
  char text[40];
  std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u%c%02u:%02u", unsigned{date.year},
                unsigned{date.month}, unsigned{date.day}, unsigned{time.hours},
                unsigned{time.minutes}, unsigned{time.seconds}, offset < 0 ? '-' : '+',
                away / 60, away % 60);
  return text;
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

// The line for the target just written: the time, the program's version,
// the copy's number in this run, the drive, what the image was read from and
// what was written, the diskette type, the SHA-256 of the image (its
// fingerprint), the result ("written", "verified", "salvaged" or
// "incomplete"), the sectors not written, the sectors of the image that
// could not be read from the source and those lost because the swap file
// could not take them.
std::string LogLine(const std::string& time, const std::string& digest, uint16_t copy, char drive,
                    const std::string& target) {
  return "{\"time\":" + JsonString(time) + ",\"version\":" + JsonString(ProgramVersion()) +
         ",\"copy\":" + std::to_string(copy) +
         ",\"drive\":" + JsonString(std::string(1, drive) + ":") +
         ",\"source\":" + JsonName(SourceName) +
         ",\"target\":" + JsonName(target) +
         ",\"type\":" + JsonString(TypeNameOf(MediaType)) +
         ",\"sha256\":" + (digest.empty() ? std::string("null") : JsonString(digest)) +
         ",\"result\":" + JsonString(TargetResult()) +
         ",\"sectors_not_written\":" + std::to_string(SectorsNotWritten) +
         ",\"unreadable_source_sectors\":" + std::to_string(UnreadableSectors) +
         ",\"lost_image_sectors\":" + std::to_string(LostImageSectors) + "}\n";
}

}  // namespace

void LogTargetWrite() {
  LogTargetWrite(TargetsBegun, DriveLetter,
                 Sys().DriveMediumName(static_cast<uint8_t>(DriveNumber)));
}

void LogTargetWrite(uint16_t copy, char drive, const std::string& target) {
  const std::string path = LogPath();
  if (path.empty()) return;
  if (Sys().AppendRecord(path, LogLine(Now(), Fingerprint.sha256, copy, drive, target)) == 0) {
    return;
  }
  ++LogRecordsLost;
  if (LogWarningShown) return;
  LogWarningShown = true;
  SetDialogColours(ErrorDialogs);
  if (SoundOn) AttentionTones();
  MessageBoxOk(" Warning ", "^The duplication log cannot be written:|^" + Shown(path) +
                                "|^Copying goes on without it.");
  SetDialogColours(NormalDialogs);
}

std::string LogPath() { return Sys().EnvironmentVariable(LogVariable); }

}  // namespace tamsel
