// The platform on a Linux terminal. It composes the parts that each see to
// one concern: the BIOS model answers the display, cursor, keyboard and
// mouse driver; the screen writer shows the model's cells through
// ncursesw; the terminal input feeds the model and waits in poll(); the
// terminal's life cycle takes and gives back the terminal and notes the
// signals; the speaker plays the tones; LinuxSystem has the drives, files,
// clock and machine.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "linux/linux_system.h"
#include "linux/screen_writer.h"
#include "linux/speaker.h"
#include "linux/terminal.h"
#include "linux/terminal_input.h"
#include "system/bios_platform.h"

namespace tamsel {

class LinuxPlatform final : public BiosPlatform {
 public:
  static constexpr int Columns = ScreenWriter::Columns;
  static constexpr int Rows = ScreenWriter::Rows;

  // Drives from the environment, files in `folder` (the current directory),
  // input from the controlling terminal once it is open. The terminal is not
  // touched until OpenTerminal.
  explicit LinuxPlatform(std::filesystem::path folder);
  // Input from `inputFd`, drives and files as given; for tests, which feed
  // the input through a pipe and never open the terminal.
  LinuxPlatform(int inputFd, const DriveSetup& drives, std::filesystem::path folder);
  ~LinuxPlatform() override;

  LinuxPlatform(const LinuxPlatform&) = delete;
  LinuxPlatform& operator=(const LinuxPlatform&) = delete;

  // Takes over the controlling terminal (/dev/tty, whatever standard input
  // and output are): checks that it has at least 80 x 24 cells, then starts
  // the full-screen mode (alternate screen, raw input, mouse reporting) and
  // reads the keys there. On failure nothing has been drawn, the terminal
  // is as it was, and `problem` tells why.
  bool OpenTerminal(std::string& problem);
  // Gives the terminal back as it was found; also done by Exit.
  void CloseTerminal() { terminal_.GiveBack(); }
  bool Monochrome() const { return monochrome_; }

  // The size the terminal must have, and whether a size is enough.
  static bool SizeIsEnough(int columns, int rows) { return Terminal::SizeIsEnough(columns, rows); }

  // For tests without a terminal: the mouse reports of the input are taken
  // as from a terminal with a mouse.
  void AssumeMouse() { Bios().InstallMouseDriver(3); }
  bool PointerShown() const { return Bios().PointerShown(); }

  // ---------------- Platform: the DOS services, from LinuxSystem ----------------
  uint16_t AbsoluteDiskRead(uint8_t drive, uint16_t count, uint16_t first,
                            uint8_t* buffer) override {
    return system_.AbsoluteDiskRead(drive, count, first, buffer);
  }
  uint16_t AbsoluteDiskWrite(uint8_t drive, uint16_t count, uint16_t first,
                             const uint8_t* buffer) override {
    return system_.AbsoluteDiskWrite(drive, count, first, buffer);
  }
  uint16_t DiskReset(uint8_t drive) override { return system_.DiskReset(drive); }
  int32_t DiskSize(uint8_t drive) override { return system_.DiskSize(drive); }
  uint8_t DriveParameterBlock(uint8_t drive) override { return system_.DriveParameterBlock(drive); }
  void NewDisketteConfirmed(uint8_t drive) override { system_.NewDisketteConfirmed(drive); }
  MediumIdentity IdentifyMedium(uint8_t drive) override { return system_.IdentifyMedium(drive); }
  std::string DriveMediumName(uint8_t drive) override { return system_.DriveMediumName(drive); }
  EmptyDrive WhyDriveEmpty(uint8_t drive) override { return system_.WhyDriveEmpty(drive); }
  SystemError LastSystemError() override { return system_.LastSystemError(); }
  uint8_t GangDriveCount() override { return system_.GangDriveCount(); }
  SystemError GangDriveError(uint8_t drive) override { return system_.GangDriveError(drive); }
  FindResult FindFirst(std::string_view pattern, uint8_t attributes) override {
    return system_.FindFirst(pattern, attributes);
  }
  FileHandle FileCreate(std::string_view name, uint16_t recordSize,
                        FileSharing sharing = FileSharing::Compatible) override {
    return system_.FileCreate(name, recordSize, sharing);
  }
  FileHandle FileOpen(std::string_view name, uint16_t recordSize, FileAccess access,
                      FileSharing sharing = FileSharing::Compatible) override {
    return system_.FileOpen(name, recordSize, access, sharing);
  }
  void FileSeek(FileHandle file, uint32_t record, SeekOrigin origin) override {
    system_.FileSeek(file, record, origin);
  }
  std::string TrueName(std::string_view name) override { return system_.TrueName(name); }
  void BlockRead(FileHandle file, uint8_t* buffer, uint16_t records, uint16_t* moved) override {
    system_.BlockRead(file, buffer, records, moved);
  }
  void BlockWrite(FileHandle file, const uint8_t* buffer, uint16_t records,
                  uint16_t* moved) override {
    system_.BlockWrite(file, buffer, records, moved);
  }
  void FileClose(FileHandle file) override { system_.FileClose(file); }
  uint16_t TakeIoResult() override { return system_.TakeIoResult(); }
  uint16_t AppendRecord(std::string_view path, std::string_view record) override {
    return system_.AppendRecord(path, record);
  }
  int32_t MaxAvail() override { return system_.MaxAvail(); }
  int32_t MemAvail() override { return system_.MemAvail(); }
  DosTime GetTime() override { return system_.GetTime(); }
  DosDate GetDate() override { return system_.GetDate(); }
  int16_t UtcOffsetMinutes() override { return system_.UtcOffsetMinutes(); }
  std::string EnvironmentVariable(std::string_view name) override {
    return system_.EnvironmentVariable(name);
  }
  uint8_t SingleFloppyDrive() override { return system_.SingleFloppyDrive(); }
  void SetSingleFloppyDrive(uint8_t drive) override { system_.SetSingleFloppyDrive(drive); }
  uint8_t RomModelByte() override { return system_.RomModelByte(); }
  std::array<uint8_t, 8> RomBiosDate() override { return system_.RomBiosDate(); }
  void WriteStandardOutput(std::string_view text) override { system_.WriteStandardOutput(text); }

  // ---------------- Platform: input, waits, sound and the way out ----------------
  void WaitRetrace() override {}
  Keystroke ReadKeystroke(bool enhanced) override;
  bool KeystrokeWaiting() override;
  void FlushTypeAhead() override;
  uint32_t TickCount() override { return BiosModel::TicksAt(system_.MillisecondsOfDay()); }
  void WaitForInput(uint16_t milliseconds) override;

  void SpeakerOn(uint16_t hertz) override { speaker_.On(hertz); }
  void SpeakerOff() override { speaker_.Off(); }
  void Delay(uint16_t milliseconds) override;

  [[noreturn]] void Exit(int code) override;

 private:
  // Reads the input, waiting up to `timeoutMs` (0: not at all).
  void ReadInput(int timeoutMs);
  // Signals noted since the last poll: termination (or the end of the
  // terminal's input, a hangup) ends the program through the registered
  // handler, and its exit status becomes 128 + the signal's number (129); a continue after a
  // stop takes the terminal again; a resize, and a continue, draw the whole
  // screen.
  void HandleSignals();
  // Sends the cells and the cursor that changed since the last time.
  void Present();
  // The display the BIOS reports: a VGA with a colour or monochrome monitor.
  void ChooseDisplay(bool monochrome);

  LinuxSystem system_;
  ScreenWriter screen_;
  Speaker speaker_{screen_};
  Terminal terminal_{screen_, speaker_};
  TerminalInput input_;
  // The shortest time between two screen updates of a program that polls
  // for keys while it works, and when the last one was sent.
  static constexpr uint64_t PolledFrameMs = 30;
  uint64_t lastPolledPresentMs_ = 0;
  bool monochrome_ = false;
  int endingSignal_ = 0;  // the signal that is ending the program, 0 when none
};

}  // namespace tamsel
