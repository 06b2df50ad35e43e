// The terminal platform's keyboard, mouse and timing services, fed through a
// pipe in place of the terminal (the screen itself is tried end to end in
// tmux).
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "linux/linux_platform.h"

namespace tamsel {
namespace {

struct Ended {};

[[noreturn]] void ThrowingHandler() { throw Ended{}; }

class TerminalPlatform : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::pipe(pipe_), 0);
    platform_ = std::make_unique<LinuxPlatform>(pipe_[0], DriveSetup{},
                                                std::filesystem::temp_directory_path());
  }
  void TearDown() override {
    platform_.reset();
    ::close(pipe_[0]);
    ::close(pipe_[1]);
  }
  void Send(const std::string& bytes) {
    ASSERT_EQ(::write(pipe_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Waits as the key module does until a keystroke is there (at most a second).
  bool WaitForKey() {
    for (int pass = 0; pass < 100; ++pass) {
      if (platform_->KeystrokeWaiting()) return true;
      platform_->WaitForInput(10);
    }
    return false;
  }
  void StartMouse() {
    platform_->AssumeMouse();
    ASSERT_EQ(platform_->MouseReset().status, 0xFFFF);
  }

  int pipe_[2] = {-1, -1};
  std::unique_ptr<LinuxPlatform> platform_;
};

TEST_F(TerminalPlatform, KeystrokesArriveWithTheirShiftFlags) {
  Send("\x1b[15;5~a\x1b[1;3H");
  ASSERT_TRUE(WaitForKey());
  Keystroke key = platform_->ReadKeystroke(true);
  EXPECT_EQ(key.character, 0);
  EXPECT_EQ(key.scanCode, 0x62);  // Ctrl-F5
  EXPECT_EQ(platform_->ShiftFlags() & 0x0F, shift::Ctrl);

  key = platform_->ReadKeystroke(true);
  EXPECT_EQ(key.character, 'a');
  EXPECT_EQ(platform_->ShiftFlags() & 0x0F, 0);

  // The plain read gives the separate cursor pad's keys with character 0.
  key = platform_->ReadKeystroke(false);
  EXPECT_EQ(key.character, 0);
  EXPECT_EQ(key.scanCode, 0x47);
  EXPECT_EQ(platform_->ShiftFlags() & 0x0F, shift::Alt);
  EXPECT_FALSE(platform_->KeystrokeWaiting());
}

TEST_F(TerminalPlatform, LoneEscArrivesAfterItsShortWait) {
  Send("\x1b");
  EXPECT_FALSE(platform_->KeystrokeWaiting());
  ASSERT_TRUE(WaitForKey());
  const Keystroke key = platform_->ReadKeystroke(true);
  EXPECT_EQ(key.character, 27);
  EXPECT_EQ(key.scanCode, 0x01);
}

TEST_F(TerminalPlatform, FlushDiscardsEverythingReceived) {
  Send("abc\x1b[A");
  platform_->FlushTypeAhead();
  EXPECT_FALSE(platform_->KeystrokeWaiting());
  Send("d");
  ASSERT_TRUE(WaitForKey());
  EXPECT_EQ(platform_->ReadKeystroke(true).character, 'd');
}

TEST_F(TerminalPlatform, FlushAlsoDiscardsAKeyWhoseBytesAreStillComing) {
  // A lone Esc not yet told from a sequence, and the first half of a
  // sequence, are received keys too: neither may answer what follows.
  Send("\x1b");
  platform_->FlushTypeAhead();
  platform_->WaitForInput(2 * InputDecoder::EscapeTimeoutMs + 20);
  EXPECT_FALSE(platform_->KeystrokeWaiting());

  Send("\x1b[15;");
  platform_->FlushTypeAhead();
  Send("5~z");
  ASSERT_TRUE(WaitForKey());
  EXPECT_EQ(platform_->ReadKeystroke(true).character, 'z');
  EXPECT_FALSE(platform_->KeystrokeWaiting());
}

TEST_F(TerminalPlatform, FlushKeepsAMouseReportWhoseBytesAreStillComing) {
  // The flush is for keys only: a release cut in half must still arrive, or
  // the button would stay held.
  StartMouse();
  Send("\x1b[<0;3;3M");
  platform_->WaitForInput(100);
  ASSERT_EQ(platform_->MouseReadState().buttons, button::Left);
  Send("\x1b[<0;3;");
  platform_->FlushTypeAhead();
  Send("3m");
  platform_->WaitForInput(100);
  EXPECT_EQ(platform_->MouseReadState().buttons, 0);
}

TEST_F(TerminalPlatform, EnhancedKeyboardDetectionFindsOne) {
  // The key module compares the extended shift state with the shift word,
  // toggles Num Lock and compares again.
  const uint16_t flags = platform_->ShiftFlags();
  EXPECT_EQ(platform_->ExtendedShiftState(), flags & 0xFF);
  platform_->SetShiftFlags(flags ^ 0x20);
  EXPECT_EQ(platform_->ExtendedShiftState(), (flags ^ 0x20) & 0xFF);
}

TEST_F(TerminalPlatform, NoMouseDriverWithoutTerminalMouse) {
  EXPECT_FALSE(platform_->MouseDriverInstalled());
  EXPECT_NE(platform_->MouseReset().status, 0xFFFF);
}

TEST_F(TerminalPlatform, QuickClickIsSeenHeldThenReleasedOneChangePerWait) {
  StartMouse();
  Send("\x1b[<0;10;5M\x1b[<0;10;5m");
  platform_->WaitForInput(100);
  MouseState state = platform_->MouseReadState();
  EXPECT_EQ(state.buttons, button::Left);
  EXPECT_EQ(state.x, 72);  // column 10: pixels 72 to 79
  EXPECT_EQ(state.y, 32);
  platform_->WaitForInput(100);
  state = platform_->MouseReadState();
  EXPECT_EQ(state.buttons, 0);

  const MouseButtonData press = platform_->MousePressData(0);
  EXPECT_EQ(press.count, 1);
  EXPECT_EQ(press.x, 72);
  EXPECT_EQ(platform_->MousePressData(0).count, 0);  // reading clears the counter
  EXPECT_EQ(platform_->MouseReleaseData(0).count, 1);
  EXPECT_EQ(platform_->MouseReleaseData(1).count, 0);
}

TEST_F(TerminalPlatform, KeystrokeWaitsBehindAnUnreadMouseChange) {
  StartMouse();
  Send("\x1b[<2;3;3Mx");
  platform_->WaitForInput(100);
  EXPECT_FALSE(platform_->KeystrokeWaiting());
  EXPECT_EQ(platform_->MouseReadState().buttons, button::Right);
  EXPECT_TRUE(platform_->KeystrokeWaiting());
}

TEST_F(TerminalPlatform, WaitingReadOfAKeystrokeGoesPastAnUnreadMouseChange) {
  StartMouse();
  Send("\x1b[<0;3;3Mx");
  platform_->WaitForInput(100);
  EXPECT_EQ(platform_->ReadKeystroke(true).character, 'x');
}

TEST_F(TerminalPlatform, WaitReadsTheTerminalWhileAKeyWaitsUnread) {
  // A press, Tab, then the release while the program waits for the buttons
  // to go up: the key already waiting must not end the wait before the
  // terminal has been read, or the release is never seen.
  StartMouse();
  Send("\x1b[<0;33;14M\t");
  platform_->WaitForInput(100);
  ASSERT_EQ(platform_->MouseReadState().buttons, button::Left);
  ASSERT_TRUE(platform_->KeystrokeWaiting());
  Send("\x1b[<0;33;14m");
  platform_->WaitForInput(100);
  EXPECT_EQ(platform_->MouseReadState().buttons, 0);
  EXPECT_EQ(platform_->ReadKeystroke(true).character, '\t');
}

TEST_F(TerminalPlatform, KeysComeThroughMouseReportsThatNobodyReads) {
  // The copy loop looks for a key between two chunks and never reads the
  // mouse: a click before the key must not hold the key back.
  StartMouse();
  Send("\x1b[<0;3;3M\x1b[<0;3;3mx");
  bool waiting = false;
  for (int check = 0; check < 3 && !waiting; ++check) waiting = platform_->KeystrokeWaiting();
  ASSERT_TRUE(waiting);
  EXPECT_EQ(platform_->ReadKeystroke(true).character, 'x');
  // The click passed over still counts as a press and a release.
  EXPECT_EQ(platform_->MousePressData(0).count, 1);
  EXPECT_EQ(platform_->MouseReleaseData(0).count, 1);
  EXPECT_EQ(platform_->MouseReadState().buttons, 0);
}

TEST_F(TerminalPlatform, MouseIsConfinedToItsLimitsAndCarriesModifiers) {
  StartMouse();
  platform_->MouseSetHorizontalLimits(79, 159);  // columns 11 to 20
  platform_->MouseSetVerticalLimits(39, 79);     // rows 6 to 10
  Send("\x1b[<16;2;25M");
  platform_->WaitForInput(100);
  MouseState state = platform_->MouseReadState();
  EXPECT_EQ(state.x, 79);
  EXPECT_EQ(state.y, 79);
  EXPECT_EQ(platform_->ShiftFlags() & 0x0F, shift::Ctrl);
  // A report far beyond any screen stays at the limits.
  Send("\x1b[<0;9000;70000M");
  platform_->WaitForInput(100);
  state = platform_->MouseReadState();
  EXPECT_EQ(state.x, 159);
  EXPECT_EQ(state.y, 79);
}

TEST_F(TerminalPlatform, PointerShowAndHideKeepTheDriverCounter) {
  StartMouse();
  EXPECT_FALSE(platform_->PointerShown());
  platform_->MouseShowPointer();
  EXPECT_TRUE(platform_->PointerShown());
  platform_->MouseShowPointer();  // the counter stops at shown
  platform_->MouseHidePointer();
  EXPECT_FALSE(platform_->PointerShown());
}

TEST_F(TerminalPlatform, DisplayAnswersAsColourVga) {
  EXPECT_EQ(platform_->ReadVideoState().mode, 3);
  EXPECT_EQ(platform_->ReadVideoState().columns, 80);
  const DisplayCombination combination = platform_->ReadDisplayCombination();
  EXPECT_TRUE(combination.supported);
  EXPECT_EQ(combination.active, 8);
  EXPECT_EQ(platform_->CharacterHeight(), 16);
  EXPECT_EQ(platform_->TextRows(), 25);
  EXPECT_EQ((platform_->EquipmentList() >> 4) & 3, 2);
  // The video memory starts blank in light grey on black.
  EXPECT_EQ(platform_->VideoMemory()[0], ' ');
  EXPECT_EQ(platform_->VideoMemory()[80 * 25 * 2 - 1], 0x07);
}

TEST(TerminalPlatformDisplay, NoColorAnswersAsMonochrome) {
  ::setenv("NO_COLOR", "1", 1);
  LinuxPlatform platform(-1, DriveSetup{}, std::filesystem::temp_directory_path());
  ::unsetenv("NO_COLOR");
  EXPECT_TRUE(platform.Monochrome());
  EXPECT_EQ(platform.ReadVideoState().mode, 7);
  EXPECT_EQ(platform.ReadDisplayCombination().active, 7);
  EXPECT_EQ((platform.EquipmentList() >> 4) & 3, 3);
  EXPECT_EQ(platform.EgaInformation(0x10) >> 8, 1);
}

TEST_F(TerminalPlatform, CursorIsHeldAsTheBiosHoldsIt) {
  platform_->SetCursorPosition(0, 24, 79);
  platform_->SetCursorShape(0x20, 0x20);
  const BiosCursor cursor = platform_->ReadCursor(0);
  EXPECT_EQ(cursor.row, 24);
  EXPECT_EQ(cursor.column, 79);
  EXPECT_EQ(cursor.startLine, 0x20);
  EXPECT_EQ(cursor.endLine, 0x20);
  platform_->SetCursorPosition(1, 3, 3);  // other display pages are not kept
  EXPECT_EQ(platform_->ReadCursor(0).row, 24);
}

TEST_F(TerminalPlatform, TerminationSignalEndsThroughTheHandlerAtTheNextPoll) {
  platform_->SetTerminationHandler(ThrowingHandler);
  ASSERT_EQ(::raise(SIGTERM), 0);
  EXPECT_THROW(platform_->KeystrokeWaiting(), Ended);
  // Noted once: the next poll goes on normally.
  EXPECT_FALSE(platform_->KeystrokeWaiting());
  ASSERT_EQ(::raise(SIGHUP), 0);
  EXPECT_THROW(platform_->WaitForInput(10), Ended);
}

LinuxPlatform* exitingPlatform = nullptr;

// The program's way out: its shutdown steps end with exit code 0.
[[noreturn]] void ShutdownHandler() { exitingPlatform->Exit(0); }

// Every signal from outside whose default would end the process: a user's,
// a timer's, a limit's, a real-time one.
TEST_F(TerminalPlatform, RunEndedBySignalExitsWith128AndTheSignalNumber) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  exitingPlatform = platform_.get();
  platform_->SetTerminationHandler(ShutdownHandler);
  for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                           SIGXCPU, SIGIO, SIGPWR, SIGSTKFLT, SIGRTMIN, SIGRTMIN + 5, SIGRTMAX}) {
    EXPECT_EXIT(
        {
          ::raise(signal);
          platform_->KeystrokeWaiting();
        },
        ::testing::ExitedWithCode(128 + signal), "")
        << "signal " << signal;
  }
  // Without a signal the way out keeps its code.
  EXPECT_EXIT(platform_->Exit(0), ::testing::ExitedWithCode(0), "");
}

TEST_F(TerminalPlatform, TickCountFollowsTheTimeOfDay) {
  const DosTime time = platform_->GetTime();
  const double seconds = time.hours * 3600.0 + time.minutes * 60.0 + time.seconds;
  const double ticks = platform_->TickCount();
  if (seconds < 5 || seconds > 86395) GTEST_SKIP() << "too close to midnight";
  EXPECT_NEAR(ticks / 18.2, seconds, 2.0);
}

TEST_F(TerminalPlatform, DelayWaitsButATonesDelayWithoutSpeakerDoesNot) {
  using Clock = std::chrono::steady_clock;
  auto start = Clock::now();
  platform_->Delay(60);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(60));

  // Without a console speaker a tone sequence rings the bell once and takes no time.
  start = Clock::now();
  platform_->SpeakerOn(880);
  platform_->Delay(3000);
  platform_->SpeakerOn(1320);
  platform_->Delay(3000);
  platform_->SpeakerOff();
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2000));
}

}  // namespace
}  // namespace tamsel
