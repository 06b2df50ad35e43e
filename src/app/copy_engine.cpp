#include "app/copy_engine.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/duplication_log.h"
#include "app/error_box.h"
#include "app/media.h"
#include "app/startup.h"
#include "app/state.h"
#include "keyboard/keys.h"
#include "screen/boxes.h"
#include "screen/controls.h"
#include "screen/cursor.h"
#include "screen/screen.h"
#include "system/clock.h"
#include "system/detection.h"
#include "app/digest.h"
#include "system/platform.h"
#include "system/utilities.h"
#include "text/conversions.h"
#include "windows/message_box.h"

namespace tamsel {

namespace {

constexpr uint8_t ReadingBarRow = 9;
constexpr uint8_t WritingTitleRow = 11;
constexpr uint8_t WritingBarRow = 13;

uint8_t DriveIndex() { return static_cast<uint8_t>(DriveNumber - 1); }

// The sectors of the chunk that starts at CurrentSector.
uint16_t ChunkCount() {
  return static_cast<uint16_t>(std::min<uint32_t>(ChunkSectors, TotalSectors - CurrentSector));
}
uint16_t ChunkBytes() { return static_cast<uint16_t>(ChunkCount() * SectorSize); }

void NextChunk() { CurrentSector = static_cast<uint16_t>(CurrentSector + ChunkSectors); }

// A flush that failed when the drive let go of the diskette before an error
// box; the flush at the end of the target reports it.
int16_t EarlierFlushError = 0;

// A pass (reading the source, or writing and verifying a target) works on
// one diskette from its first chunk to its last. How it stands:
enum class Pass { Going, Restart, GivenUp };
Pass PassState = Pass::Going;
MediumIdentity PassMedium;  // the diskette the pass began on
bool PassIsSource = false;
bool PassTransferred = false;  // a transfer of the pass has gone through

void BeginPass(bool source) {
  PassMedium = Sys().IdentifyMedium(static_cast<uint8_t>(DriveNumber));
  PassState = Pass::Going;
  PassIsSource = source;
  PassTransferred = false;
  EarlierFlushError = 0;
}

// A drive transfer of the pass went through. When it is the pass's first
// chunk, the pass's diskette is the one it reached: a diskette changed
// before that (taken out to move its write-protect tab, or put in after the
// prompt found the drive empty) holds nothing of the pass yet.
bool TransferDone() {
  if (!PassTransferred && CurrentSector == 0) {
    PassMedium = Sys().IdentifyMedium(static_cast<uint8_t>(DriveNumber));
  }
  PassTransferred = true;
  return true;
}

// Another diskette is in the drive than the one the pass began on (a file
// replaced, renamed over, or put back as another one). An empty drive is
// left to the transfers to report: the same diskette may come back.
bool MediumChanged() {
  const MediumIdentity now = Sys().IdentifyMedium(static_cast<uint8_t>(DriveNumber));
  if (!now.present) return false;
  if (!PassMedium.present || (!PassTransferred && CurrentSector == 0)) {
    // The drive was empty when the pass began, or nothing of the pass has
    // reached a diskette yet: the diskette now in the drive is the pass's.
    PassMedium = now;
    return false;
  }
  return now != PassMedium;
}

// True when the pass must stop here: it was stopped already, or the
// diskette was changed under it. The error box then asks what to do: Retry
// starts the pass again from its first chunk on the diskette now in the
// drive, Ignore gives the pass up. Reading a source has no Ignore: an image
// made of two diskettes is never kept.
bool PassStopped() {
  if (PassState != Pass::Going) return true;
  if (!MediumChanged()) return false;
  Sys().DiskReset(DriveIndex());
  ErrorCode = static_cast<int16_t>(dos::InvalidDiskChange);
  // Until the user answers, nothing of a target can be trusted: a run cut
  // short in the box counts every sector as not written.
  if (!PassIsSource) SectorsNotWritten = TotalSectors;
  bool retry = true;
  if (PassIsSource) {
    ShowError();
  } else {
    retry = ShowCopyError();
  }
  PassState = retry ? Pass::Restart : Pass::GivenUp;
  return true;
}

// The error box of a failed step. The drive lets go of the diskette first:
// the user may change it before answering (put one in, take the write
// protection off), and a drive holds on to no diskette while the box is up.
// True for Retry, false for Ignore.
bool AskAboutFailure(const std::string& message = "") {
  const int16_t failure = ErrorCode;
  const auto flushed = static_cast<int16_t>(Sys().DiskReset(DriveIndex()));
  if (flushed != 0 && EarlierFlushError == 0) EarlierFlushError = flushed;
  ErrorCode = failure;
  return ShowCopyError(message);
}

// Runs a copy step until it succeeds; after each failure the error box asks
// whether to repeat it. False when the user chose to ignore the failure, or
// when the diskette in the drive is another one, found by the failure (a
// diskette taken out or changed in the middle of the pass is a change, not
// bad sectors) or after the box (the pass stops; PassState tells).
template <typename Step>
bool UntilDoneOrIgnored(Step step) {
  while (!step()) {
    if (PassStopped()) return false;
    if (!AskAboutFailure()) return false;
    if (PassStopped()) return false;
  }
  return true;
}

// A disk transfer went well when the service and the pending I/O result
// both say so.
bool DiskTransferDone() { return ErrorCode == 0 && !CheckIo(); }

// The swap file is created or opened until it works or the user aborts:
// without it there is nothing to copy, so its box has no Ignore. It is this
// run's alone: another run in the same folder may neither empty nor read it
// meanwhile, nor this run use another's.
void OpenSwapFile(bool create) {
  while (true) {
    SwapFile = create ? Sys().FileCreate(SwapFileName, 1, FileSharing::DenyAll)
                      : Sys().FileOpen(SwapFileName, 1, FileAccess::ReadOnly,
                                       FileSharing::DenyAll);
    if (!CheckIo() && SwapFile != 0) break;
    ShowError();
  }
  SwapFileOpen = true;
}

size_t ChunkIndex() { return CurrentSector / SectorsPerChunk; }

// Every chunk has its own place in the swap file, sector k at byte k x 512,
// so that a failed or short transfer never moves a later chunk.
bool SeekSwapChunk() {
  Sys().FileSeek(SwapFile, uint32_t{CurrentSector} * SectorSize, SeekOrigin::Start);
  return !CheckIo();
}

bool ReadSourceChunk() {
  CopyBuffer.fill(0);
  AbsoluteRead(DriveIndex(), ChunkCount(), CurrentSector);
  return DiskTransferDone() && TransferDone();
}

// A chunk given up: each sector is read on its own, so that every readable
// one is kept and the unreadable ones are counted, with zeros in their place.
void KeepReadableSectors() {
  for (uint16_t i = 0; i < ChunkCount(); ++i) {
    uint8_t* sector = CopyBuffer.data() + size_t{i} * SectorSize;
    if (Sys().AbsoluteDiskRead(DriveIndex(), 1, static_cast<uint16_t>(CurrentSector + i), sector) !=
        0) {
      std::memset(sector, 0, SectorSize);
      ++UnreadableSectors;
    }
  }
}

// A swap-file transfer went well when no I/O error is pending and the whole
// chunk moved; a short one (a full disk, a swap file cut short) is the
// read or write error `shortError`.
bool SwapTransferDone(uint16_t moved, uint16_t shortError) {
  if (CheckIo()) return false;
  if (moved != ChunkBytes()) TakeServiceError(shortError);
  return ErrorCode == 0;
}

bool WriteSwapChunk() {
  if (!SeekSwapChunk()) return false;
  uint16_t written = 0;
  Sys().BlockWrite(SwapFile, CopyBuffer.data(), ChunkBytes(), &written);
  return SwapTransferDone(written, dos::WriteFailed);
}

// The chunk as the swap file holds it now, unchecked.
bool ReadSwapChunkAsItIs() {
  CopyBuffer.fill(0);
  if (!SeekSwapChunk()) return false;
  uint16_t read = 0;
  Sys().BlockRead(SwapFile, CopyBuffer.data(), ChunkBytes(), &read);
  return SwapTransferDone(read, dos::ReadPastEnd);
}

// The chunk of the image, checked against the fingerprint: a swap file that
// changed since the image went in (another program wrote it, the disk under
// it lost the data) is never copied. A chunk that never reached the swap
// file is zeros.
bool ReadSwapChunk() {
  const size_t chunk = ChunkIndex();
  if (Fingerprint.known && Fingerprint.lost[chunk]) {
    CopyBuffer.fill(0);
    return true;
  }
  if (!ReadSwapChunkAsItIs()) return false;
  Sha256Digest digest{};
  if (!Fingerprint.known || !Sha256::Of(CopyBuffer.data(), ChunkBytes(), digest) ||
      digest != Fingerprint.chunks[chunk]) {
    ErrorCode = copy_error::SwapFileChanged;
    return false;
  }
  return true;
}

bool WriteTargetChunk() {
  AbsoluteWrite(DriveIndex(), ChunkCount(), CurrentSector);
  // From the first write that may have reached the diskette on, the target
  // is begun: a run cut short counts it.
  if (TargetPhase == phase::None && !WriteRefused(ErrorCode)) TargetPhase = phase::Writing;
  return DiskTransferDone() && TransferDone();
}

// The title over the writing bar, on the copy box's background.
void ShowWritingTitle(const std::string& text) {
  WriteAt(8, WritingTitleRow, Settings->BoxColour(), std::string(65, ' '));
  WriteCentred(WritingTitleRow, Settings->TitleColour(), text);
}

// The target's sectors of the chunk, read back into VerifyBuffer and
// compared with CopyBuffer: the number of sectors that differ or cannot be
// read, and the first of them.
uint16_t CompareTargetChunk(uint16_t& firstBad) {
  if (Sys().AbsoluteDiskRead(DriveIndex(), ChunkCount(), CurrentSector, VerifyBuffer.data()) == 0 &&
      std::memcmp(VerifyBuffer.data(), CopyBuffer.data(), ChunkBytes()) == 0) {
    return 0;
  }
  uint16_t bad = 0;
  for (uint16_t i = 0; i < ChunkCount(); ++i) {
    const size_t at = size_t{i} * SectorSize;
    const uint16_t sector = static_cast<uint16_t>(CurrentSector + i);
    if (Sys().AbsoluteDiskRead(DriveIndex(), 1, sector, VerifyBuffer.data() + at) == 0 &&
        std::memcmp(VerifyBuffer.data() + at, CopyBuffer.data() + at, SectorSize) == 0) {
      continue;
    }
    if (bad == 0) firstBad = sector;
    ++bad;
  }
  return bad;
}

std::string VerifyMessage(uint16_t firstBad, uint16_t bad) {
  return "^Verify failed at sector " + NumberToText(firstBad) + ":|^" + NumberToText(bad) +
         (bad == 1 ? " sector differs" : " sectors differ") + " or cannot be read back.";
}

// Reads the target back chunk by chunk and compares it with the image, each
// chunk of which is checked against the fingerprint as it is read. A chunk
// that differs can be written again and compared again (Retry), or left as
// it is (Ignore), which counts its bad sectors as not written. True when
// every sector compared equal.
bool VerifyTarget() {
  ShowWritingTitle(VerifyingTitleOf(MediaType));
  CurrentSector = 0;
  uint32_t bad = 0;
  while (CurrentSector < TotalSectors) {
    if (UserInterrupted()) Shutdown();
    if (PassStopped()) return false;
    ShowProgress(WritingBarRow);
    if (!UntilDoneOrIgnored(ReadSwapChunk)) {
      if (PassState != Pass::Going) return false;
      bad += ChunkCount();
      NextChunk();
      continue;
    }
    while (true) {
      uint16_t firstBad = 0;
      const uint16_t differing = CompareTargetChunk(firstBad);
      if (differing == 0) break;
      if (PassStopped()) return false;
      ErrorCode = 0;
      if (!AskAboutFailure(VerifyMessage(firstBad, differing))) {
        bad += differing;
        break;
      }
      if (PassStopped()) return false;
      if (!UntilDoneOrIgnored(WriteTargetChunk)) {
        if (PassState != Pass::Going) return false;
        bad += ChunkCount();
        break;
      }
    }
    NextChunk();
  }
  ShowProgress(WritingBarRow);
  ShowWritingTitle(WritingTitleOf(MediaType));
  SectorsNotWritten += bad;
  return bad == 0;
}

// One pass over the source: every chunk into the swap file and into the
// fingerprint. A chunk the swap file did not take is lost from the image:
// zeros stand for it, and its unreadable sectors no longer count.
void ReadSourcePass() {
  UnreadableSectors = 0;
  LostImageSectors = 0;
  Fingerprint = ImageFingerprint();
  CurrentSector = 0;
  BeginPass(true);
  SourceMedium = PassMedium;
  SourceName = Sys().DriveMediumName(static_cast<uint8_t>(DriveNumber));
  Sha256 whole;
  // Tested before each chunk, so that no sector count can make the loop run
  // past the end of the image.
  while (CurrentSector < TotalSectors) {
    if (UserInterrupted()) Shutdown();
    if (PassStopped()) return;
    ShowProgress(ReadingBarRow);
    const uint32_t unreadableBefore = UnreadableSectors;
    if (!UntilDoneOrIgnored(ReadSourceChunk)) {
      if (PassState != Pass::Going) return;
      KeepReadableSectors();
    }
    const size_t chunk = ChunkIndex();
    if (!UntilDoneOrIgnored(WriteSwapChunk)) {
      if (PassState != Pass::Going) return;
      UnreadableSectors = unreadableBefore;
      LostImageSectors += ChunkCount();
      Fingerprint.lost[chunk] = true;
      CopyBuffer.fill(0);
    }
    Sha256::Of(CopyBuffer.data(), ChunkBytes(), Fingerprint.chunks[chunk]);
    whole.Add(CopyBuffer.data(), ChunkBytes());
    NextChunk();
  }
  // The source replaced after its last chunk was read: the image may not
  // be the diskette now in the drive, nor the one the pass began on.
  if (PassStopped()) return;
  SourceMedium = PassMedium;
  Fingerprint.sha256 = whole.HexDigest();
  Fingerprint.known = true;
}

void ReadSourceDisk() {
  OpenSwapFile(true);
  DrawCopyBox();
  ShowProgress(WritingBarRow);
  do {
    ReadSourcePass();
  } while (PassState == Pass::Restart);
  ShowProgress(ReadingBarRow);
  // The pass is over: the drive lets go of the source.
  Sys().DiskReset(DriveIndex());
  CloseSwapFile();
}

// Every chunk of the target, from the swap file; a chunk given up counts as
// not written.
void WriteWholeTarget() {
  CurrentSector = 0;
  SectorsNotWritten = 0;
  while (CurrentSector < TotalSectors) {
    if (UserInterrupted()) Shutdown();
    if (PassStopped()) return;
    ShowProgress(WritingBarRow);
    if (!UntilDoneOrIgnored(ReadSwapChunk) || !UntilDoneOrIgnored(WriteTargetChunk)) {
      if (PassState != Pass::Going) return;
      SectorsNotWritten += ChunkCount();
    }
    NextChunk();
  }
  ShowProgress(WritingBarRow);
}

// One flush makes the whole target durable and ends the pass over it. A
// flush that fails leaves none of the write certain: Retry writes the whole
// target again and flushes again, Ignore counts every sector as not written.
// True when the first flush went through.
bool MakeTargetDurable() {
  bool first = true;
  while (true) {
    TakeServiceError(Sys().DiskReset(DriveIndex()));
    if (ErrorCode == 0) ErrorCode = EarlierFlushError;
    EarlierFlushError = 0;
    if (ErrorCode == 0) return first;
    if (PassStopped()) return false;
    first = false;
    // Until the user answers, nothing of the target is certain: a run cut
    // short in the box counts every sector as not written.
    SectorsNotWritten = TotalSectors;
    if (!ShowCopyError()) return false;
    WriteWholeTarget();
    if (PassState != Pass::Going) return false;
  }
}

// One pass over the target: written in full, flushed, read back when asked,
// and checked at the end to be still the diskette it began on.
void TargetPass() {
  BeginPass(false);
  TargetVerified = false;
  WriteWholeTarget();
  if (PassState != Pass::Going) return;
  MakeTargetDurable();
  if (PassState != Pass::Going) return;
  // A copy with sectors missing is incomplete whatever it reads back as.
  // Chunks written again while verifying are flushed too; a target written
  // again after a failed flush is read back again.
  if (VerifyAfterWrite && SectorsNotWritten == 0) {
    TargetPhase = phase::Verifying;
    while (true) {
      const bool equal = VerifyTarget();
      if (PassState != Pass::Going) return;
      if (!equal) break;
      const bool durable = MakeTargetDurable();
      if (PassState != Pass::Going) return;
      if (durable || SectorsNotWritten > 0) {
        TargetVerified = durable && SectorsNotWritten == 0;
        break;
      }
    }
  }
  PassStopped();
}

void WriteTargetDisk() {
  // The swap file is only read here, so it may be a link to an image made
  // elsewhere.
  OpenSwapFile(false);
  ++TargetsBegun;
  WriteStart = SecondsOfDay();
  do {
    TargetPass();
  } while (PassState == Pass::Restart);
  if (PassState == Pass::GivenUp) {
    // Given up after the diskette changed: nothing of it can be trusted.
    SectorsNotWritten = TotalSectors;
    TargetVerified = false;
  }
  WriteEnd = SecondsOfDay();
  CloseSwapFile();
  CountTarget();
  ShowStatistics();
  LogTargetWrite();
}


}  // namespace

void WriteInStatisticsBox(uint8_t row, uint8_t attribute, const std::string& text) {
  constexpr int Left = 20, Width = 42;
  const int column = Left + std::max(0, Width - static_cast<int>(text.size())) / 2;
  WriteAt(static_cast<uint8_t>(column), row, attribute, text);
}

uint8_t WarningColour() { return IsColour() ? 0x4F : 0x70; }

bool WriteRefused(int16_t code) {
  for (uint16_t refusal : {dos::DiskWriteProtected, dos::DiskNotReady, dos::DiskUnknownUnit,
                           dos::SharingViolation}) {
    if (code == static_cast<int16_t>(refusal)) return true;
  }
  return false;
}

void ReadImage(uint8_t* image) {
  OpenSwapFile(false);
  for (CurrentSector = 0; CurrentSector < TotalSectors; NextChunk()) {
    while (!ReadSwapChunk()) ShowError();
    std::memcpy(image + size_t{CurrentSector} * SectorSize, CopyBuffer.data(), ChunkBytes());
  }
  CurrentSector = 0;
  CloseSwapFile();
}

bool ImageIncomplete() { return UnreadableSectors > 0 || LostImageSectors > 0; }

const char* TargetResult() {
  if (SectorsNotWritten > 0) return "incomplete";
  if (ImageIncomplete()) return "salvaged";
  return TargetVerified ? "verified" : "written";
}

void CountTarget() {
  TargetPhase = phase::None;
  ++CopiesWritten;
  if (SectorsNotWritten > 0) {
    ++CopiesIncomplete;
  } else if (ImageIncomplete()) {
    ++CopiesSalvaged;
  } else if (TargetVerified) {
    ++CopiesVerified;
  }
}

bool CountTargetCutShort() {
  if (TargetPhase == phase::None) return false;
  // The chunk at CurrentSector and every later one were never written, or,
  // while the target was read back, never found to be right.
  const uint32_t notReached = TotalSectors - std::min(CurrentSector, TotalSectors);
  SectorsNotWritten = std::min<uint32_t>(TotalSectors, SectorsNotWritten + notReached);
  TargetVerified = false;
  CountTarget();
  return true;
}

void FingerprintSwapFile() {
  OpenSwapFile(false);
  Fingerprint = ImageFingerprint();
  Sha256 whole;
  for (CurrentSector = 0; CurrentSector < TotalSectors; NextChunk()) {
    while (!ReadSwapChunkAsItIs()) ShowError();
    Sha256::Of(CopyBuffer.data(), ChunkBytes(), Fingerprint.chunks[ChunkIndex()]);
    whole.Add(CopyBuffer.data(), ChunkBytes());
  }
  CurrentSector = 0;
  Fingerprint.sha256 = whole.HexDigest();
  Fingerprint.known = true;
  CloseSwapFile();
}

void CloseSwapFile() {
  if (SwapFileOpen) {
    Sys().FileClose(SwapFile);
    SwapFileOpen = false;
    SwapFile = 0;
  }
  CheckIo();
}

void HoldSwapFile() {
  OpenSwapFile(false);
  CloseSwapFile();
}

void AbsoluteRead(uint16_t drive, uint16_t count, uint16_t first) {
  TakeServiceError(
      Sys().AbsoluteDiskRead(static_cast<uint8_t>(drive), count, first, CopyBuffer.data()));
}

void AbsoluteWrite(uint16_t drive, uint16_t count, uint16_t first) {
  TakeServiceError(
      Sys().AbsoluteDiskWrite(static_cast<uint8_t>(drive), count, first, CopyBuffer.data()));
}

void ShowProgress(uint8_t row) { DrawProgressBar(13, 62, row, CurrentSector, TotalSectors, true); }

bool UserInterrupted() {
  if (!KeyWaiting()) {
    HideCursor();
    return false;
  }
  if (SoundOn) AttentionTones();
  FlushKeys();
  ShowCursor();
  DialogResult = AskYesNo("", "^User interrupted . . .|^Do you wish to quit?");
  HideCursor();
  return DialogResult == 1;
}

void ShowStatistics() {
  DrawBox(19, 18, 62, 22, Settings->BackColour(), box::Single);
  // The note under the box belongs to the last write only.
  WriteAt(26, 23, Settings->BackColour(), std::string(36, ' '));
  WriteSeconds = WriteEnd > WriteStart ? WriteEnd - WriteStart : 0;
  // A copy of an image that lacks sectors of the source is salvaged, never
  // verified, whatever it reads back as.
  std::string about;
  if (SectorsNotWritten == 0 && ImageIncomplete()) {
    about = "Salvaged";
  } else if (TargetVerified) {
    about = "Verified";
  }
  auto count = [](uint32_t n) { return NumberToText(static_cast<int32_t>(n)); };
  std::string missing;
  if (UnreadableSectors > 0 && LostImageSectors > 0) {
    missing = count(UnreadableSectors) + " unreadable, " + count(LostImageSectors) + " lost sectors";
  } else if (UnreadableSectors > 0) {
    missing = count(UnreadableSectors) + " source sectors unreadable";
  } else if (LostImageSectors > 0) {
    missing = count(LostImageSectors) + " image sectors lost";
  }
  if (!missing.empty()) about += (about.empty() ? "" : "; ") + missing;
  if (!about.empty()) {
    WriteInStatisticsBox(20, ImageIncomplete() ? WarningColour() : Settings->BackColour(), about);
  }
  if (SectorsNotWritten > 0) {
    // An incomplete copy has no time worth showing.
    WriteInStatisticsBox(19, WarningColour(),
                         "INCOMPLETE: " + NumberToText(static_cast<int32_t>(SectorsNotWritten)) +
                             " sectors not written");
    return;
  }
  if (WriteSeconds > 0) {
    DisksPerHour = 3600 / WriteSeconds;
    WriteAt(25, 19, Settings->BackColour(),
            "  Floppy Disk Time : " + NumberToText(WriteSeconds) + " Seconds");
    WriteAt(25, 21, Settings->BackColour(), "* Disks Per Hour   : " + NumberToText(DisksPerHour));
    WriteAt(25, 23, Settings->BackColour(),
            TargetVerified ? "* Based on disk write and verify time"
                           : "* Based on actual disk write time");
  }
}

void CopyDisk(uint8_t mode) {
  if (mode != ReadToSwapFile && mode != WriteFromSwapFile) {
    ShowCursor();
    return;
  }
  SetKeyHook(NoKeyHook);
  HideCursor();
  ErrorCode = 0;
  SwapFileOpen = false;
  CurrentSector = 0;
  if (mode == ReadToSwapFile) {
    ReadSourceDisk();
  } else {
    WriteTargetDisk();
  }
}

}  // namespace tamsel
