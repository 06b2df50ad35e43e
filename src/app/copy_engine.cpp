#include "app/copy_engine.h"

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
#include "system/platform.h"
#include "system/utilities.h"
#include "text/conversions.h"
#include "windows/message_box.h"

namespace tamsel {

namespace {

constexpr uint16_t ChunkBytes = static_cast<uint16_t>(CopyBufferSize);

uint8_t DriveIndex() { return static_cast<uint8_t>(DriveNumber - 1); }

void CheckDiskTransfer() {
  if (ErrorCode != 0) {
    ShowError();
  } else if (CheckIo()) {
    ShowError();
  }
}

void CloseSwapFile() {
  if (SwapFileOpen) {
    Sys().FileClose(SwapFile);
    SwapFileOpen = false;
    SwapFile = 0;
  }
  CheckIo();
}

void ReadSourceDisk() {
  SwapFile = Sys().FileCreate(SwapFileName, 1);
  if (CheckIo()) ShowError();
  SwapFileOpen = true;
  DrawCopyBox();
  ShowProgress(13);
  // Tested before each chunk, so that no sector count can make the loop run
  // past the end of the image.
  while (CurrentSector < TotalSectors) {
    if (UserInterrupted()) Shutdown();
    ShowProgress(9);
    CopyBuffer.fill(0);
    AbsoluteRead(DriveIndex(), ChunkSectors, CurrentSector);
    CheckDiskTransfer();
    uint16_t written = 0;
    Sys().BlockWrite(SwapFile, CopyBuffer.data(), ChunkBytes, &written);
    if (CheckIo() || written != ChunkBytes) ShowError();
    CurrentSector = static_cast<uint16_t>(CurrentSector + ChunkSectors);
  }
  ShowProgress(9);
  CloseSwapFile();
}

void WriteTargetDisk() {
  SwapFile = Sys().FileOpen(SwapFileName, 1);
  if (CheckIo()) ShowError();
  SwapFileOpen = true;
  WriteStart = SecondsOfDay();
  while (CurrentSector < TotalSectors) {
    if (UserInterrupted()) Shutdown();
    ShowProgress(13);
    CopyBuffer.fill(0);
    uint16_t read = 0;
    Sys().BlockRead(SwapFile, CopyBuffer.data(), ChunkBytes, &read);
    if (CheckIo() || read != ChunkBytes) ShowError();
    AbsoluteWrite(DriveIndex(), ChunkSectors, CurrentSector);
    CheckDiskTransfer();
    CurrentSector = static_cast<uint16_t>(CurrentSector + ChunkSectors);
  }
  ShowProgress(13);
  WriteEnd = SecondsOfDay();
  CloseSwapFile();
  ShowStatistics();
}

}  // namespace

void AbsoluteRead(uint16_t drive, uint16_t count, uint16_t first) {
  ErrorCode = 0;
  uint16_t code = Sys().AbsoluteDiskRead(static_cast<uint8_t>(drive), count, first, CopyBuffer.data());
  if (code != 0) ErrorCode = static_cast<int16_t>(code);
}

void AbsoluteWrite(uint16_t drive, uint16_t count, uint16_t first) {
  ErrorCode = 0;
  uint16_t code = Sys().AbsoluteDiskWrite(static_cast<uint8_t>(drive), count, first, CopyBuffer.data());
  if (code != 0) ErrorCode = static_cast<int16_t>(code);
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
  DrawBox(19, 18, 62, 22, Settings->BackColour(), 1);
  WriteSeconds = WriteEnd > WriteStart ? WriteEnd - WriteStart : 0;
  if (WriteSeconds > 0) {
    DisksPerHour = 3600 / WriteSeconds;
    WriteAt(25, 19, Settings->BackColour(),
            "  Floppy Disk Time : " + NumberToText(WriteSeconds) + " Seconds");
    WriteAt(25, 21, Settings->BackColour(), "* Disks Per Hour   : " + NumberToText(DisksPerHour));
    WriteAt(25, 23, Settings->BackColour(), "* Based on actual disk write time");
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
