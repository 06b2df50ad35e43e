#include "linux/linux_platform.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace tamsel {

LinuxPlatform::LinuxPlatform(std::filesystem::path folder)
    : LinuxPlatform(-1, DriveSetup::FromEnvironment(), std::move(folder)) {}

LinuxPlatform::LinuxPlatform(int inputFd, const DriveSetup& drives, std::filesystem::path folder)
    : system_(drives, std::move(folder)), input_(inputFd) {
  Bios().SetCursorShape(13, 14);
  ChooseDisplay(NoColourWanted());
}

LinuxPlatform::~LinuxPlatform() { CloseTerminal(); }

void LinuxPlatform::ChooseDisplay(bool monochrome) {
  monochrome_ = monochrome;
  DisplaySetup display = monochrome ? DisplaySetup::VgaMono() : DisplaySetup::VgaColour();
  // BH: 0 colour, 1 monochrome monitor; BL: 3, the largest memory.
  display.egaInfo = monochrome ? 0x0103 : 0x0003;
  // Bits 4 and 5 of the equipment word: the initial video mode, 80 x 25
  // colour or monochrome.
  display.equipment = static_cast<uint16_t>((system_.EquipmentList() & ~0x30u) |
                                            (monochrome ? 0x30u : 0x20u));
  display.rows = Rows;
  Bios().Display() = display;
}

bool LinuxPlatform::OpenTerminal(std::string& problem) {
  if (terminal_.Taken()) return true;
  if (!terminal_.Take(problem)) return false;
  input_.UseFd(terminal_.Fd());
  ChooseDisplay(screen_.Monochrome());
  if (terminal_.MouseReports()) {
    Bios().InstallMouseDriver(3);
  } else {
    Bios().RemoveMouseDriver();
  }
  Present();
  terminal_.MouseOn();
  return true;
}

void LinuxPlatform::Present() {
  screen_.ShowBottom(ShownView() == ViewAnchor::Bottom);
  screen_.Present(Bios().Cells(), Bios().ReadCursor(0), Bios().CursorHidden(), Bios().Blinking());
}

void LinuxPlatform::HandleSignals() {
  bool redraw = false;
  const int signal = terminal_.TakeSignals(redraw);
  if (redraw) Present();
  const bool inputEnded = input_.TakeClosed() && terminal_.Taken();
  if (signal != 0 || inputEnded) {
    // The terminal's input ends only when the terminal has gone (every key,
    // Ctrl-D too, comes raw): that is a hangup, also when its SIGHUP has not
    // come yet.
    endingSignal_ = signal != 0 ? signal : SIGHUP;
    if (TerminationHandler handler = Termination()) handler();
    Exit(0);
  }
}

void LinuxPlatform::ReadInput(int timeoutMs) {
  input_.Read(timeoutMs, Bios(), screen_.OriginRow(), screen_.OriginColumn());
}

Keystroke LinuxPlatform::ReadKeystroke(bool enhanced) {
  ReadInput(0);
  for (;;) {
    if (const std::optional<Keystroke> key = Bios().NextKeystroke(enhanced)) return *key;
    WaitForInput(50);
  }
}

bool LinuxPlatform::KeystrokeWaiting() {
  // A program that looks for keys between steps of its work (the copy, chunk
  // by chunk) shows its screen at most once a frame: steps faster than the
  // eye only fill the terminal's line and slow the work. The frame counts
  // from the last update sent here, not from the waits, so the first look
  // after a prompt that a person answers, and every look in slow work (a
  // real diskette), shows the screen at once; every wait shows it too.
  const uint64_t now = MonotonicMs();
  if (now - lastPolledPresentMs_ >= PolledFrameMs) {
    Present();
    lastPolledPresentMs_ = now;
  }
  // A wait for input that has just looked needs no second look: a program
  // that polls between its waits costs one system call a pass.
  if (input_.SinceLastLook() >= 1) ReadInput(0);
  HandleSignals();
  return Bios().KeystrokeWaiting();
}

void LinuxPlatform::FlushTypeAhead() {
  ReadInput(0);
  Bios().FlushTypeAhead();
  // A lone Esc not yet told from a sequence, or a sequence cut between two
  // reads, has been received too.
  input_.DiscardReceivedKeys();
}

void LinuxPlatform::WaitForInput(uint16_t milliseconds) {
  Present();
  const uint64_t deadline = MonotonicMs() + milliseconds;
  // Every wait reads the terminal and ends only on what it brought or on
  // time: a key or mouse change already there must not end it, or a caller
  // waiting for something else (a button's release behind a key) would
  // spin without ever reading what it waits for.
  ReadInput(0);
  for (;;) {
    HandleSignals();
    if (Bios().Pump(MouseReports::OnePerWait)) return;
    const uint64_t now = MonotonicMs();
    if (now >= deadline) return;
    int timeout = static_cast<int>(deadline - now);
    const int settle = input_.MillisecondsToSettle();
    if (settle >= 0) timeout = std::min(timeout, std::max(settle, 1));
    ReadInput(timeout);
  }
}

void LinuxPlatform::Delay(uint16_t milliseconds) {
  Present();
  speaker_.Delay(milliseconds);
}

void LinuxPlatform::Exit(int code) {
  // A run ended by a signal says so to whoever started it, as a shell
  // reports a program that the signal killed: 128 and the signal's number.
  if (endingSignal_ != 0) code = 128 + endingSignal_;
  CloseTerminal();
  system_.FlushStandardOutput();
  std::fflush(nullptr);
  std::exit(code);
}

}  // namespace tamsel
