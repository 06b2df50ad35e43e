// The BIOS model that both platforms stand on: how received input becomes
// keystrokes and mouse state, the mouse driver's records, the cursor, the
// display's answers and the clock's arithmetic.
#include "system/bios_model.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tamsel {
namespace {

// Builds a keystroke event; flags carry the Shift, Ctrl and Alt bits that the model takes over
// when the key is read, as the shift-state test checks.
InputEvent Key(uint8_t character, uint8_t scanCode = 0, uint16_t flags = 0) {
  return {.key = {character, scanCode}, .flags = flags};
}

// Builds a mouse report in cells: buttons is a bit mask, and column and row count from 1, as the
// pixel test's cases show.
InputEvent Mouse(uint16_t buttons, int column, int row, uint16_t flags = 0) {
  return {.kind = InputEvent::Kind::Mouse,
          .key = {},
          .flags = flags,
          .buttons = buttons,
          .column = column,
          .row = row};
}

class Model : public ::testing::Test {
 protected:
  // Every mouse test needs the three-button driver and a reset answer of 0xFFFF, which the model
  // gives only when a driver is installed.
  void WithMouse() {
    bios_.InstallMouseDriver(3);
    ASSERT_EQ(bios_.MouseReset().status, 0xFFFF);
  }
  // Queues events in order; none of them reaches the type-ahead buffer or the mouse state until a
  // pump, a key check or a key read.
  void Receive(const std::vector<InputEvent>& events) {
    for (const InputEvent& e : events) bios_.Receive(e);
  }
  // The characters of the keystrokes in the buffer now, read without waiting.
  std::string Typed() {
    std::string text;
    while (const std::optional<Keystroke> key = bios_.NextKeystroke(true)) {
      text += static_cast<char>(key->character);
    }
    return text;
  }

  BiosModel bios_;
};

// The Hold pump moves 'a' and stops at the report, so 'b' waits. The wait applies the press, and
// 'b' still waits until MouseReadState clears the pending change. The final pump returns false
// once nothing is left.
TEST_F(Model, KeysMoveOnInEveryPumpMouseReportsOnlyInAWait) {
  WithMouse();
  Receive({Key('a'), Mouse(1, 3, 3), Key('b')});
  EXPECT_TRUE(bios_.Pump(MouseReports::Hold));
  EXPECT_EQ(bios_.TypeAheadCount(), 1u);  // 'b' waits behind the report
  EXPECT_EQ(bios_.MouseReadState().buttons, 0);
  EXPECT_TRUE(bios_.Pump(MouseReports::OnePerWait));
  EXPECT_TRUE(bios_.MouseChangePending());
  EXPECT_EQ(bios_.TypeAheadCount(), 1u);  // and now behind the unread change
  EXPECT_EQ(bios_.MouseReadState().buttons, 1);
  EXPECT_FALSE(bios_.MouseChangePending());
  EXPECT_EQ(Typed(), "ab");
  EXPECT_FALSE(bios_.Pump(MouseReports::OnePerWait));
}

// The second wait applies nothing, because the press is still unread; only after the read does the
// third wait apply the release.
TEST_F(Model, AWaitAppliesOneMouseChangeUntilTheProgramReadsIt) {
  WithMouse();
  Receive({Mouse(1, 10, 5), Mouse(0, 10, 5)});
  bios_.Pump(MouseReports::OnePerWait);
  bios_.Pump(MouseReports::OnePerWait);
  EXPECT_EQ(bios_.MouseReadState().buttons, button::Left);
  bios_.Pump(MouseReports::OnePerWait);
  EXPECT_EQ(bios_.MouseReadState().buttons, 0);
  EXPECT_EQ(bios_.MousePressData(0).count, 1);
  EXPECT_EQ(bios_.MouseReleaseData(0).count, 1);
}

// With no driver, a single wait takes in both reports and leaves 'x' in the buffer, with no change
// pending.
TEST_F(Model, WithoutADriverAWaitAppliesEveryReport) {
  Receive({Mouse(1, 2, 2), Mouse(0, 4, 4), Key('x')});
  bios_.Pump(MouseReports::OnePerWait);
  EXPECT_FALSE(bios_.MouseChangePending());
  EXPECT_EQ(bios_.TypeAheadCount(), 1u);
}

TEST_F(Model, SecondKeyCheckWithoutAWaitPassesTheReportsOver) {
  WithMouse();
  Receive({Mouse(1, 3, 3), Mouse(0, 3, 3), Key('x')});
  // The first check is stopped by the reports ahead of 'x'; the second goes past them and records
  // both as press and release counts.
  EXPECT_FALSE(bios_.KeystrokeWaiting());
  EXPECT_TRUE(bios_.KeystrokeWaiting());
  EXPECT_EQ(bios_.MousePressData(0).count, 1);
  EXPECT_EQ(bios_.MouseReleaseData(0).count, 1);
  // A key read, or a wait, starts the count again; a mouse read does not,
  // since the screen reads the mouse to keep the pointer off what it writes.
  Receive({Mouse(2, 3, 3), Key('y')});
  EXPECT_TRUE(bios_.KeystrokeWaiting());  // 'x' still there
  EXPECT_EQ(Typed(), "x");
  bios_.MouseReadState();
  EXPECT_FALSE(bios_.KeystrokeWaiting());
  bios_.MouseReadState();
  EXPECT_TRUE(bios_.KeystrokeWaiting());  // the second look passes the press over
  EXPECT_EQ(Typed(), "y");
  EXPECT_EQ(bios_.MousePressData(1).count, 1);
  Receive({Mouse(1, 3, 3), Key('z')});
  // The press at the front stops the first check; the wait then starts the count again, so the
  // next check stops too.
  EXPECT_FALSE(bios_.KeystrokeWaiting());
  bios_.Pump(MouseReports::OnePerWait);
  EXPECT_FALSE(bios_.KeystrokeWaiting()) << "the press is the wait's to show first";
}

TEST_F(Model, AKeyReadGoesPastAnUnreadMouseChange) {
  WithMouse();
  Receive({Mouse(1, 3, 3), Key('x')});
  bios_.Pump(MouseReports::OnePerWait);
  ASSERT_TRUE(bios_.MouseChangePending());
  // The key read takes 'x' past the unread press, and the second read finds the buffer empty.
  const std::optional<Keystroke> key = bios_.NextKeystroke(true);
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->character, 'x');
  EXPECT_FALSE(bios_.NextKeystroke(true).has_value());
}

TEST_F(Model, KeystrokesCarryTheirShiftStateAndPlainReadsHideE0) {
  struct Case {
    Keystroke key;
    bool enhanced;
    uint8_t character;
  };
  // E0h with a nonzero scan code is an enhanced key, which a plain read reports with character 0;
  // E0h with scan code 0 stays E0h either way.
  const Case cases[] = {
      {{0xE0, 0x48}, true, 0xE0},   // the separate Up arrow, enhanced read
      {{0xE0, 0x48}, false, 0x00},  // plain read: character 0
      {{0xE0, 0x00}, false, 0xE0},  // the character E0h itself
      {{'a', 0x1E}, false, 'a'},
  };
  for (const Case& c : cases) {
    // Every case starts from Num Lock and Left Shift held, so that the Ctrl carried by the key
    // must replace Left Shift on its own each time.
    bios_.SetShiftFlags(shift::NumLock | shift::LeftShift);
    bios_.Receive(Key(c.key.character, c.key.scanCode, shift::Ctrl));
    const std::optional<Keystroke> key = bios_.NextKeystroke(c.enhanced);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->character, c.character) << int(c.key.character) << " " << c.enhanced;
    EXPECT_EQ(key->scanCode, c.key.scanCode);
    // The key's Shift, Ctrl and Alt bits replace the held ones; Num Lock stays.
    EXPECT_EQ(bios_.ShiftFlags(), shift::NumLock | shift::Ctrl);
  }
}

TEST_F(Model, TypeAheadHoldsAtMostItsLimit) {
  // Ten keys more than the limit are received; a Hold pump fills the buffer to the limit and
  // leaves nothing beyond it.
  for (size_t i = 0; i < BiosModel::TypeAheadLimit + 10; ++i) bios_.Receive(Key('k'));
  bios_.Pump(MouseReports::Hold);
  EXPECT_EQ(bios_.TypeAheadCount(), BiosModel::TypeAheadLimit);
}

TEST_F(Model, FlushDropsKeysButKeepsMouseReports) {
  WithMouse();
  Receive({Key('a'), Mouse(1, 3, 3), Key('b')});
  // The flush empties the type-ahead buffer, yet the mouse report stays among the received input,
  // so the next wait still applies the press.
  bios_.FlushTypeAhead();
  EXPECT_EQ(bios_.TypeAheadCount(), 0u);
  EXPECT_TRUE(bios_.InputReceived());
  bios_.Pump(MouseReports::OnePerWait);
  EXPECT_EQ(bios_.MouseReadState().buttons, button::Left);
  EXPECT_EQ(Typed(), "");
}

TEST_F(Model, ExtendedShiftStateNeedsTheEnhancedKeyboard) {
  // With 0x0125 held, the enhanced answer here is 0x25, the low byte; without the enhanced
  // keyboard it is 0.
  bios_.SetShiftFlags(0x0125);
  EXPECT_EQ(bios_.ExtendedShiftState(), 0x25);
  bios_.SetEnhancedKeyboard(false);
  EXPECT_EQ(bios_.ExtendedShiftState(), 0);
}

TEST_F(Model, MouseReportsBecomePixelsWithinTheLimits) {
  WithMouse();
  struct Case {
    int column, row;
    uint16_t x, y;
  };
  // The model orders each pair itself: x runs from 79 to 159 and y from 39 to 79.
  bios_.MouseSetHorizontalLimits(159, 79);  // given the wrong way round
  bios_.MouseSetVerticalLimits(39, 79);
  // A cell maps to (column-1)*8 and (row-1)*8, clamped to the limits: (15,8) gives 112,56; (2,25)
  // gives 8,192, clamped to 79,79; column -5 counts as 1, giving 0, clamped to 79.
  const Case cases[] = {
      {15, 8, 112, 56},   // inside: the cell's top-left pixel
      {2, 25, 79, 79},    // below and left of the limits
      {9000, 70000, 159, 79},
      {-5, 0, 79, 39},    // cells before the first count as the first
  };
  for (const Case& c : cases) {
    bios_.Receive(Mouse(0, c.column, c.row, shift::Alt));
    bios_.Pump(MouseReports::OnePerWait);
    const MouseState state = bios_.MouseReadState();
    EXPECT_EQ(state.x, c.x) << c.column;
    EXPECT_EQ(state.y, c.y) << c.row;
    // The report's Alt replaces the low shift bits, as a key's flags do.
    EXPECT_EQ(bios_.ShiftFlags() & 0x0F, shift::Alt);
  }
}

TEST_F(Model, PressAndReleaseRecordsKeepThePlaceOfTheLastOne) {
  WithMouse();
  Receive({Mouse(1, 5, 2), Mouse(0, 6, 2), Mouse(1, 7, 3), Mouse(0, 8, 4), Mouse(0, 20, 20)});
  // Each state read clears the pending change, so every wait applies the next report.
  for (int i = 0; i < 5; ++i) {
    bios_.Pump(MouseReports::OnePerWait);
    bios_.MouseReadState();
  }
  // Presses at (5,2) and (7,3) count 2, and the last gives (7-1)*8=48 and (3-1)*8=16. The report
  // at (20,20) changes no button, so it counts as neither.
  MouseButtonData press = bios_.MousePressData(0);
  EXPECT_EQ(press.count, 2);
  EXPECT_EQ(press.x, 48);
  EXPECT_EQ(press.y, 16);
  // Reading a record sets its count back to 0.
  EXPECT_EQ(bios_.MousePressData(0).count, 0);
  const MouseButtonData release = bios_.MouseReleaseData(0);
  EXPECT_EQ(release.count, 2);
  EXPECT_EQ(release.x, 56);
  EXPECT_EQ(release.y, 24);
  // A button the driver does not have answers with the pointer's place.
  press = bios_.MousePressData(7);
  EXPECT_EQ(press.count, 0);
  // The pointer stopped at column 20, so x is (20-1)*8=152.
  EXPECT_EQ(press.x, 152);
}

TEST_F(Model, ResetAnswersOnlyWithADriverAndStartsItAfresh) {
  EXPECT_NE(bios_.MouseReset().status, 0xFFFF);
  bios_.InstallMouseDriver(2);
  bios_.Display().rows = 50;
  bios_.MouseShowPointer();
  bios_.MouseSetVerticalLimits(8, 16);
  // Reset hides the pointer again and sets the vertical limit back to the whole screen: 50 rows of
  // 8 pixels end at 399.
  const MouseResetResult reset = bios_.MouseReset();
  EXPECT_EQ(reset.status, 0xFFFF);
  EXPECT_EQ(reset.buttons, 2);
  EXPECT_FALSE(bios_.PointerShown());
  bios_.MouseSetPosition(0, 1000);
  EXPECT_EQ(bios_.MouseReadState().y, 50 * 8 - 1);
  bios_.RemoveMouseDriver();
  EXPECT_FALSE(bios_.MouseDriverInstalled());
}

TEST_F(Model, ThePointerShowCounterStopsAtShown) {
  WithMouse();
  // From the hidden state after reset, the hide and one show leave the pointer hidden, and the
  // next show shows it. The counter then stops at shown, so the extra show does not outlast the
  // single hide.
  bios_.MouseHidePointer();
  bios_.MouseShowPointer();
  EXPECT_FALSE(bios_.PointerShown());
  bios_.MouseShowPointer();
  bios_.MouseShowPointer();
  EXPECT_TRUE(bios_.PointerShown());
  bios_.MouseHidePointer();
  EXPECT_FALSE(bios_.PointerShown());
}

TEST_F(Model, CursorIsKeptForPageZeroOnly) {
  bios_.SetCursorPosition(0, 24, 79);
  bios_.SetCursorPosition(1, 3, 3);
  bios_.SetCursorShape(0x20, 0x20);
  // Page 1's position is not kept, so reading it gives row 0.
  const BiosCursor cursor = bios_.ReadCursor(0);
  EXPECT_EQ(cursor.row, 24);
  EXPECT_EQ(cursor.column, 79);
  EXPECT_EQ(cursor.startLine, 0x20);
  EXPECT_EQ(bios_.ReadCursor(1).row, 0);
}

TEST_F(Model, CursorHiddenByItsShape) {
  struct Case {
    uint8_t start, end;
    bool hidden;
  };
  for (const Case& c : {Case{0x20, 0x20, true}, Case{0x26, 0x07, true}, Case{0, 0, true},
                        Case{6, 7, false}, Case{0, 7, false}, Case{13, 14, false}}) {
    bios_.SetCursorShape(c.start, c.end);
    EXPECT_EQ(bios_.CursorHidden(), c.hidden) << int(c.start) << " " << int(c.end);
  }
}

TEST_F(Model, VideoMemoryFollowsTheRowCountAndStartsBlank) {
  EXPECT_EQ(bios_.TextRows(), 25);
  bios_.VideoMemory()[0] = 'A';
  bios_.Display().rows = 43;
  EXPECT_EQ(bios_.TextRows(), 43);
  // Two bytes a cell, character and attribute, for 80 columns: cells already written stay, and new
  // ones start as a space with attribute 0x07.
  ASSERT_EQ(bios_.Cells().size(), size_t{80} * 43 * 2);
  EXPECT_EQ(bios_.Cells()[0], 'A');
  EXPECT_EQ(bios_.Cells()[80 * 43 * 2 - 2], ' ');
  EXPECT_EQ(bios_.Cells()[80 * 43 * 2 - 1], 0x07);
}

TEST_F(Model, EgaInformationAnswersOnlyWithAnEga) {
  // The default display is VGA colour, and without an EGA the argument comes back unchanged.
  EXPECT_EQ(bios_.EgaInformation(0x1234), 0x1234);  // VGA colour: no EGA answer
  bios_.Display() = DisplaySetup::EgaColour();
  EXPECT_EQ(bios_.EgaInformation(0x1234), 0x0003);
  bios_.Display() = DisplaySetup::VgaMono();
  EXPECT_EQ(bios_.EgaInformation(0x0010) >> 8, 1);
  EXPECT_EQ(bios_.ReadVideoState().mode, 7);
}

TEST(ModelClock, TicksAndTimeOfTheDay) {
  struct Case {
    uint64_t ms;
    uint32_t ticks;
    DosTime time;
  };
  const uint64_t day = BiosModel::DayMs;
  // The ticks fit 18.2 a second, rounded down: 12 h gives 43200*18.2=786240, and 61.01 s gives
  // 1110. Time wraps at DayMs, so DayMs+61010 reads 00:01:01.01.
  const Case cases[] = {
      {0, 0, {0, 0, 0, 0}},
      {1000, 18, {0, 0, 1, 0}},
      {12ull * 3600 * 1000, 786240, {12, 0, 0, 0}},
      {day - 10, 1572479, {23, 59, 59, 99}},
      {day + 61010, 1110, {0, 1, 1, 1}},  // the next day counts from midnight
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BiosModel::TicksAt(c.ms), c.ticks) << c.ms;
    const DosTime t = BiosModel::TimeAt(c.ms);
    EXPECT_EQ(t.hours, c.time.hours) << c.ms;
    EXPECT_EQ(t.minutes, c.time.minutes) << c.ms;
    EXPECT_EQ(t.seconds, c.time.seconds) << c.ms;
    EXPECT_EQ(t.hundredths, c.time.hundredths) << c.ms;
  }
}

}  // namespace
}  // namespace tamsel
