#include "app/gang.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/copy_engine.h"
#include "app/dialogs.h"
#include "app/digest.h"
#include "app/duplication_log.h"
#include "app/error_box.h"
#include "app/media.h"
#include "app/settings.h"
#include "app/startup.h"
#include "app/state.h"
#include "keyboard/keys.h"
#include "screen/boxes.h"
#include "screen/controls.h"
#include "screen/cursor.h"
#include "screen/screen.h"
#include "system/clock.h"
#include "system/platform.h"
#include "system/utilities.h"
#include "text/conversions.h"
#include "text/strings.h"
#include "windows/message_box.h"

namespace tamsel {

namespace {

// The screen of a round: the copy box with one line per drive.
constexpr uint8_t TitleRow = 6;
constexpr uint8_t FirstLineRow = 8;
constexpr uint8_t NameColumn = 9;
constexpr size_t NameWidth = 16;
constexpr uint8_t BarLeft = 27;
constexpr uint8_t BarRight = 43;
// The state reaches the box's right edge: "INCOMPLETE: 2880 sectors" fits.
constexpr uint8_t StateColumn = 49;
constexpr size_t StateWidth = 24;
// How often the interface thread draws the drives' progress and looks for
// a key while the workers write.
constexpr uint16_t PollMilliseconds = 50;

// Where a drive of the round stands, as its line shows it.
enum class DriveState : uint8_t {
  Idle,            // not in this round
  Waiting,         // accepted, its worker not started yet
  Writing,
  Verifying,
  Verified,
  Written,
  Incomplete,      // sectors not written, or not read back right
  Empty,           // nothing to write on
  WriteProtected,
  WrongSize,
  Skipped,         // holds files and the user would not overwrite them
  Source,          // the very diskette the image was read from
  Changed,         // another diskette than the one the write began on
};

bool Failed(DriveState state) {
  switch (state) {
    case DriveState::Incomplete:
    case DriveState::Empty:
    case DriveState::WriteProtected:
    case DriveState::WrongSize:
    case DriveState::Source:
    case DriveState::Changed:
      return true;
    default:
      return false;
  }
}

// A drive of the gang: what its worker reports, what the round made of it,
// and its figures over the run.
struct GangDrive {
  uint8_t number = 0;  // 3 = C:
  char letter = 'C';
  std::string name;    // its image file or device when the round began

  // Reported by the worker as it goes, drawn by the interface thread.
  std::atomic<DriveState> state{DriveState::Idle};
  std::atomic<uint32_t> done{0};  // sectors of the current pass handled
  std::atomic<bool> running{false};

  // Written by the worker, read by the interface thread once it has stopped.
  bool begun = false;       // a write may have reached the diskette
  uint32_t notWritten = 0;  // sectors not written, or not read back right
  bool verified = false;
  int16_t error = 0;        // the first failure, as the error box knows it
  SystemError cause;        // the system's reason for it
  std::string message;      // the failure in words, where the table has none

  uint16_t copy = 0;        // the copy's number in the run
  bool pending = false;     // in a round, its result not counted yet

  uint16_t written = 0;
  uint16_t verifiedCopies = 0;
  uint16_t incomplete = 0;
  uint16_t salvaged = 0;

  // The worker thread, which waits for a write to do or for the end.
  std::thread worker;
  std::mutex mutex;
  std::condition_variable wake;
  bool job = false;
  bool stop = false;

  GangDrive() = default;
  GangDrive(const GangDrive&) = delete;
  GangDrive& operator=(const GangDrive&) = delete;
  // A worker is never left behind: it ends after the transfer it is in.
  ~GangDrive() { End(); }
  void End() {
    {
      std::lock_guard lock(mutex);
      stop = true;
    }
    wake.notify_one();
    if (worker.joinable()) worker.join();
  }
};

std::vector<std::unique_ptr<GangDrive>> Drives;
// The image every drive of the round is written from, read from the swap
// file and checked against the fingerprint; each worker checks every chunk
// again before it writes it.
std::vector<uint8_t> Image;
// The run is being cut short: the workers stop after the transfer they are in.
std::atomic<bool> CutShort{false};

void MakeDrives() {
  if (!Drives.empty()) return;
  for (uint8_t i = 0; i < Sys().GangDriveCount(); ++i) {
    auto drive = std::make_unique<GangDrive>();
    drive->number = static_cast<uint8_t>(GangFirstDrive + i);
    drive->letter = static_cast<char>('A' + drive->number - 1);
    drive->name = Sys().DriveMediumName(drive->number);
    Drives.push_back(std::move(drive));
  }
}

uint16_t ChunkAt(uint32_t first) {
  return static_cast<uint16_t>(std::min<uint32_t>(SectorsPerChunk, TotalSectors - first));
}

// The chunk of the image is still what the fingerprint says it is. A chunk
// lost from the image is zeros, as for one drive.
bool ChunkIsTheImages(uint32_t first, const uint8_t* chunk) {
  const size_t index = first / SectorsPerChunk;
  if (Fingerprint.lost[index]) return true;
  Sha256Digest digest{};
  return Sha256::Of(chunk, size_t{ChunkAt(first)} * SectorSize, digest) &&
         digest == Fingerprint.chunks[index];
}

// ---------------- The worker's side: one drive, no screen ----------------

// The write of one drive, whole: every chunk, one flush, and the read-back
// when asked. A chunk that fails counts as not written and the write goes
// on; a drive that refuses the write before anything reached it (write
// protection, no diskette) stops at once, and so does a drive whose
// diskette was changed. Nothing here touches the screen or the run's
// figures: the interface thread reads the results once the worker stopped.
class DriveWrite {
 public:
  explicit DriveWrite(GangDrive& d) : d_(d), unit_(static_cast<uint8_t>(d.number - 1)) {}

  void Run() {
    d_.notWritten = 0;
    d_.verified = false;
    d_.error = 0;
    d_.cause = {};
    d_.message.clear();
    medium_ = Sys().IdentifyMedium(d_.number);
    if (!WriteAll() || !Flush()) return;
    if (VerifyAfterWrite && d_.notWritten == 0 && !ReadBack()) return;
    d_.state = d_.notWritten > 0 ? DriveState::Incomplete
               : d_.verified     ? DriveState::Verified
                                 : DriveState::Written;
  }

 private:
  // Another diskette is in the drive than the one the write began on. Until
  // a transfer went through, the diskette in the drive is the write's own.
  bool Changed() {
    const MediumIdentity now = Sys().IdentifyMedium(d_.number);
    if (!now.present) return false;
    if (!medium_.present || !transferred_) {
      medium_ = now;
      return false;
    }
    return now != medium_;
  }

  bool ChangeFound() {
    d_.error = static_cast<int16_t>(dos::InvalidDiskChange);
    d_.cause = {};
    d_.notWritten = TotalSectors;
    d_.verified = false;
    d_.state = DriveState::Changed;
    return false;
  }

  void Note(uint16_t code) {
    if (d_.error != 0) return;
    d_.error = static_cast<int16_t>(code);
    d_.cause = Sys().GangDriveError(d_.number);
  }

  bool WriteAll() {
    d_.state = DriveState::Writing;
    d_.done = 0;
    for (uint32_t first = 0; first < TotalSectors; first += SectorsPerChunk) {
      if (CutShort) return false;
      const uint16_t count = ChunkAt(first);
      const uint8_t* chunk = Image.data() + size_t{first} * SectorSize;
      if (!ChunkIsTheImages(first, chunk)) {
        Note(static_cast<uint16_t>(copy_error::SwapFileChanged));
        d_.notWritten = TotalSectors;
        d_.state = DriveState::Incomplete;
        return false;
      }
      if (Changed()) return ChangeFound();
      const uint16_t code =
          Sys().AbsoluteDiskWrite(unit_, count, static_cast<uint16_t>(first), chunk);
      if (code == 0) {
        transferred_ = true;
        d_.begun = true;
        d_.done += count;
        continue;
      }
      // A diskette taken out or changed under the write is a change, not
      // bad sectors.
      if (Changed()) return ChangeFound();
      Note(code);
      if (WriteRefused(static_cast<int16_t>(code))) {
        d_.notWritten += TotalSectors - first;
        if (!d_.begun) {
          d_.state = code == dos::DiskWriteProtected ? DriveState::WriteProtected
                     : code == dos::DiskNotReady     ? DriveState::Empty
                                                     : DriveState::Incomplete;
        } else {
          d_.state = DriveState::Incomplete;
        }
        return false;
      }
      d_.begun = true;
      d_.notWritten += count;
      d_.done += count;
    }
    return true;
  }

  // One flush makes the whole write durable; when it fails none of the
  // write is certain.
  bool Flush() {
    if (CutShort) return false;
    const uint16_t code = Sys().DiskReset(unit_);
    if (Changed()) return ChangeFound();
    if (code == 0) return true;
    Note(code);
    d_.notWritten = TotalSectors;
    d_.state = DriveState::Incomplete;
    return false;
  }

  // Every chunk read back and compared with the image; a sector that
  // differs or cannot be read counts as not written.
  bool ReadBack() {
    d_.state = DriveState::Verifying;
    d_.done = 0;
    std::vector<uint8_t> back(CopyBufferSize);
    uint32_t bad = 0;
    uint32_t firstBad = 0;
    for (uint32_t first = 0; first < TotalSectors; first += SectorsPerChunk) {
      if (CutShort) return false;
      if (Changed()) return ChangeFound();
      const uint16_t count = ChunkAt(first);
      const uint8_t* chunk = Image.data() + size_t{first} * SectorSize;
      if (Sys().AbsoluteDiskRead(unit_, count, static_cast<uint16_t>(first), back.data()) != 0 ||
          std::memcmp(back.data(), chunk, size_t{count} * SectorSize) != 0) {
        if (Changed()) return ChangeFound();
        for (uint16_t i = 0; i < count; ++i) {
          const size_t at = size_t{i} * SectorSize;
          if (Sys().AbsoluteDiskRead(unit_, 1, static_cast<uint16_t>(first + i), back.data()) == 0 &&
              std::memcmp(back.data(), chunk + at, SectorSize) == 0) {
            continue;
          }
          if (bad == 0) firstBad = first + i;
          ++bad;
          ++d_.notWritten;
        }
      }
      d_.done += count;
    }
    // The drive lets go of the diskette.
    Sys().DiskReset(unit_);
    if (bad > 0) {
      d_.message = "Verify failed at sector " + std::to_string(firstBad) + ": " +
                   std::to_string(bad) + (bad == 1 ? " sector differs" : " sectors differ");
      return true;
    }
    d_.verified = true;
    return true;
  }

  GangDrive& d_;
  uint8_t unit_;
  MediumIdentity medium_;
  bool transferred_ = false;
};

void WorkerLoop(GangDrive* d) {
  while (true) {
    {
      std::unique_lock lock(d->mutex);
      d->wake.wait(lock, [d] { return d->job || d->stop; });
      if (d->stop) return;
      d->job = false;
    }
    DriveWrite(*d).Run();
    d->running.store(false, std::memory_order_release);
  }
}

void StartWorker(GangDrive& d) {
  if (!d.worker.joinable()) d.worker = std::thread(WorkerLoop, &d);
  d.running.store(true, std::memory_order_release);
  {
    std::lock_guard lock(d.mutex);
    d.job = true;
  }
  d.wake.notify_one();
}

bool AnyRunning() {
  return std::any_of(Drives.begin(), Drives.end(),
                     [](const auto& d) { return d->running.load(std::memory_order_acquire); });
}

// Ends every worker thread; a transfer under way is finished first.
void EndWorkers() {
  for (auto& d : Drives) d->End();
}

// ---------------- The interface thread's side ----------------

std::string StateText(const GangDrive& d) {
  switch (d.state.load()) {
    case DriveState::Idle: return "";
    case DriveState::Waiting: return "waiting";
    case DriveState::Writing: return "writing";
    case DriveState::Verifying: return "verifying";
    case DriveState::Verified: return "verified";
    case DriveState::Written: return "written";
    case DriveState::Incomplete:
      return "INCOMPLETE: " + std::to_string(d.notWritten) + " sectors";
    case DriveState::Empty: return "empty";
    case DriveState::WriteProtected: return "write-protected";
    case DriveState::WrongSize: return "wrong size";
    case DriveState::Skipped: return "skipped";
    case DriveState::Source: return "SOURCE diskette";
    case DriveState::Changed: return "diskette changed";
  }
  return "";
}

std::string Label(const GangDrive& d) {
  return std::string(1, d.letter) + ": " + KeepEnd(d.name.empty() ? "-" : d.name, NameWidth - 3);
}

uint8_t LineColour(DriveState state) {
  return Failed(state) ? WarningColour() : Settings->BoxColour();
}

void DrawLine(size_t index) {
  const GangDrive& d = *Drives[index];
  const auto row = static_cast<uint8_t>(FirstLineRow + index);
  std::string label = Label(d);
  label.resize(NameWidth, ' ');
  WriteAt(NameColumn, row, Settings->BoxColour(), label);
  const DriveState state = d.state.load();
  if (state == DriveState::Idle) {
    WriteAt(BarLeft, row, Settings->BoxColour(), std::string(StateColumn + StateWidth - BarLeft, ' '));
    return;
  }
  // A drive writes, then reads back: its bar shows the pass it is in.
  DrawProgressBar(BarLeft, BarRight, row, static_cast<int32_t>(d.done.load()),
                  TotalSectors, true);
  std::string text = StateText(d);
  text.resize(StateWidth, ' ');
  WriteAt(StateColumn, row, LineColour(state), text);
}

void DrawLines() {
  for (size_t i = 0; i < Drives.size(); ++i) DrawLine(i);
}

void DrawGangBox(uint8_t drives) {
  DrawBox(7, 5, 73, 16, Settings->BoxColour(), box::SingleAlt);
  DrawShadow(7, 5, 73, 16);
  WriteCentred(TitleRow, Settings->TitleColour(),
               WritingTitleOf(MediaType) + "s in " + NumberToText(drives) +
                   (drives == 1 ? " drive" : " drives"));
  DrawLines();
}

// The image of the round, read once from the swap file and checked chunk
// by chunk against the fingerprint.
void LoadImage() {
  Image.assign(size_t{TotalSectors} * SectorSize, 0);
  ReadImage(Image.data());
}

// Whether the drive may be written: it holds a diskette of the source's
// size that is not the source itself, and, when it holds files, the user
// lets them be overwritten. A drive already begun is not asked again.
void CheckDrive(GangDrive& d) {
  d.name = Sys().DriveMediumName(d.number);
  d.error = 0;
  d.cause = {};
  d.message.clear();
  d.notWritten = 0;
  d.done = 0;
  if (IsSourceDiskette(d.number)) {
    d.error = copy_error::SourceAsTarget;
    d.state = DriveState::Source;
    return;
  }
  const int32_t size = Sys().DiskSize(d.number);
  if (size < 0) {
    d.message = EmptyDriveText(Sys().WhyDriveEmpty(d.number), d.letter);
    if (d.message.empty()) d.message = std::string("Drive ") + d.letter + ": is not ready.";
    d.cause = Sys().GangDriveError(d.number);
    d.state = DriveState::Empty;
    return;
  }
  if (size != TargetDiskSize) {
    d.message = "Not the same size as the original.";
    d.state = DriveState::WrongSize;
    return;
  }
  d.state = DriveState::Waiting;
  if (d.begun || !OverwriteCheck || !AnyFiles(std::string(1, d.letter) + ":\\*.*")) return;
  DrawLines();
  if (SoundOn) AttentionTones();
  SetDialogColours(NormalDialogs);
  FlushKeys();
  ShowCursor();
  const std::string shown = KeepEnd(d.name, 40);
  DialogResult = AskYesNo("Warning", "^The diskette in drive " + std::string(1, d.letter) + ": (" +
                                         shown + ")|^contains files. ~Overwrite~?");
  HideCursor();
  if (DialogResult != 1) d.state = DriveState::Skipped;
}

// Counts the drive's copy in the run's figures and its own, and logs it.
void CountDrive(GangDrive& d) {
  SectorsNotWritten = d.notWritten;
  TargetVerified = d.verified && d.notWritten == 0;
  CountTarget();
  ++d.written;
  if (SectorsNotWritten > 0) {
    ++d.incomplete;
  } else if (ImageIncomplete()) {
    ++d.salvaged;
  } else if (TargetVerified) {
    ++d.verifiedCopies;
  }
  d.pending = false;
  LogTargetWrite(d.copy, d.letter, d.name);
}

// Writes every waiting drive at once and draws their lines until the last
// worker stopped; a key asks whether to quit, as for one drive.
void WriteWaitingDrives() {
  for (auto& d : Drives) {
    if (d->state != DriveState::Waiting) continue;
    if (!d->pending) {
      d->copy = ++TargetsBegun;
      d->pending = true;
      d->begun = false;
    }
    StartWorker(*d);
  }
  HideCursor();
  while (AnyRunning()) {
    DrawLines();
    if (UserInterrupted()) Shutdown();
    Sys().Delay(PollMilliseconds);
  }
  DrawLines();
}

// The lines of the failure box: each failed drive, what failed and the
// system's reason.
std::string FailureText(const std::vector<GangDrive*>& failed) {
  std::string text = failed.size() == 1 ? "^This drive failed:" : "^These drives failed:";
  for (const GangDrive* d : failed) {
    std::string what = d->message;
    if (what.empty()) {
      what = ErrorMessage(d->error);
      what = what.substr(0, what.find('|'));
      what.erase(std::remove(what.begin(), what.end(), '^'), what.end());
    }
    std::string line = std::string(1, d->letter) + ": " + what;
    for (char& c : line) {
      if (c == '~' || c == '|' || c == '^') c = '?';
    }
    text += "|^" + KeepEnd(line, MessageBoxTextWidth);
    if (d->cause.code != 0) text += "|^" + CauseLine(d->cause);
  }
  return text;
}

void ShowRoundStatistics(int32_t seconds, int good, int drives) {
  DrawBox(19, 18, 62, 22, Settings->BackColour(), box::Single);
  WriteAt(26, 23, Settings->BackColour(), std::string(36, ' '));
  WriteSeconds = seconds;
  if (good < drives) {
    const std::string text = NumberToText(drives - good) + " of " + NumberToText(drives) +
                             " diskettes not written in full";
    WriteInStatisticsBox(19, WarningColour(), text);
  }
  if (seconds <= 0 || good == 0) return;
  DisksPerHour = 3600 * good / seconds;
  WriteAt(25, good < drives ? 20 : 19, Settings->BackColour(),
          "  Round Time       : " + NumberToText(seconds) + " Seconds");
  WriteAt(25, 21, Settings->BackColour(), "* Disks Per Hour   : " + NumberToText(DisksPerHour));
  WriteAt(25, 23, Settings->BackColour(),
          "* Based on " + NumberToText(good) + (good == 1 ? " drive" : " drives") + " at once");
}

}  // namespace

bool GangInUse() { return Sys().GangDriveCount() > 0; }

uint8_t GangSize() { return Sys().GangDriveCount(); }

void GangRound(uint8_t drives) {
  MakeDrives();
  drives = std::min<uint8_t>(drives, static_cast<uint8_t>(Drives.size()));
  for (auto& d : Drives) {
    d->state = DriveState::Idle;
    d->begun = false;
    d->done = 0;
  }
  SetDialogColours(NormalDialogs);
  ShowCursor();
  FlushKeys();
  AskOkOrQuit(drives == 1 ? "Insert a blank formated diskette|^in ~TARGET~ drive " +
                                std::string(1, Drives[0]->letter)
                          : "Insert blank formated diskettes|^in the " + NumberToText(drives) +
                                " ~TARGET~ drives");
  for (uint8_t i = 0; i < drives; ++i) Sys().NewDisketteConfirmed(Drives[i]->number);
  DrawGangBox(drives);
  std::vector<GangDrive*> round;
  for (uint8_t i = 0; i < drives; ++i) round.push_back(Drives[i].get());
  for (GangDrive* d : round) CheckDrive(*d);
  DrawLines();
  LoadImage();
  WriteStart = SecondsOfDay();
  while (true) {
    WriteWaitingDrives();
    WriteEnd = SecondsOfDay();
    // Every drive written in full is counted at once; the failed ones wait
    // for the user's answer.
    std::vector<GangDrive*> failed;
    for (GangDrive* d : round) {
      const DriveState state = d->state;
      if (Failed(state)) {
        failed.push_back(d);
      } else if (d->pending && (state == DriveState::Written || state == DriveState::Verified)) {
        CountDrive(*d);
      }
    }
    const int good = static_cast<int>(std::count_if(round.begin(), round.end(), [](GangDrive* d) {
      return d->state == DriveState::Written || d->state == DriveState::Verified;
    }));
    ShowRoundStatistics(WriteEnd > WriteStart ? WriteEnd - WriteStart : 0, good,
                        static_cast<int>(round.size()));
    if (failed.empty()) return;
    ErrorCode = 0;
    ErrorCause = {};
    if (!ShowCopyError(FailureText(failed))) {
      // Ignore: a drive begun counts as incomplete; one never written on
      // is no copy.
      for (GangDrive* d : failed) {
        if (!d->pending) continue;
        if (d->begun) {
          d->notWritten = std::max<uint32_t>(d->notWritten, 1);
          CountDrive(*d);
        } else {
          d->pending = false;
        }
      }
      return;
    }
    // Retry: the failed drives are checked and written again, as they are
    // now.
    WriteStart = SecondsOfDay();
    for (GangDrive* d : failed) CheckDrive(*d);
    DrawLines();
  }
}

bool CountGangCutShort() {
  if (Drives.empty()) return false;
  CutShort = true;
  EndWorkers();
  bool any = false;
  for (auto& d : Drives) {
    if (!d->pending) continue;
    if (!d->begun) {
      d->pending = false;
      continue;
    }
    const DriveState state = d->state;
    if (state == DriveState::Writing || state == DriveState::Verifying) {
      // Stopped in the middle: what it never reached counts as not written.
      d->notWritten = std::min<uint32_t>(TotalSectors, d->notWritten + TotalSectors -
                                                           std::min(d->done.load(), uint32_t{TotalSectors}));
    }
    // A drive that finished its write (and read-back) before the end came
    // is the copy it came to; any other begun drive is incomplete.
    if (state != DriveState::Written && state != DriveState::Verified) {
      d->notWritten = std::max<uint32_t>(d->notWritten, 1);
      d->verified = false;
    }
    CountDrive(*d);
    any = true;
  }
  CutShort = false;
  return any;
}

void ResetGang() {
  EndWorkers();
  Drives.clear();
  Image.clear();
  CutShort = false;
}

std::string GangReport() {
  std::string text;
  for (const auto& d : Drives) {
    text += "tamsel: " + std::string(1, d->letter) + ": " + (d->name.empty() ? "-" : d->name) +
            ": " + std::to_string(d->written) + (d->written == 1 ? " copy" : " copies") +
            " written, " + std::to_string(d->verifiedCopies) + " verified, " +
            std::to_string(d->incomplete) + " incomplete" +
            (d->salvaged > 0 ? ", " + std::to_string(d->salvaged) + " salvaged" : "") + ".\n";
  }
  return text;
}

}  // namespace tamsel
