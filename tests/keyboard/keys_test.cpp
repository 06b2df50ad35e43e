/*
 * Checks how the keyboard module turns keystrokes and mouse presses into key codes, and how it
 * handles its hooks, timed waits and type-ahead helpers. Each test queues keys, mouse events and
 * pauses on the test system `sys`, then calls GetKey or WaitKey and checks LastKey, LastKeyColumn
 * and LastKeyRow. Keyboard type and mouse are found at start-up, so any helper that changes the
 * hardware calls Restart before keys are read. The hooks write into one global HookLog, and the
 * fixture resets it before each test so that no test sees what an earlier one recorded.
 */
#include "keyboard/keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "keyboard/mouse.h"
#include "support/library.h"

namespace tamsel {
namespace {

// What the hooks of a test saw; reset by every fixture.
struct HookLog {
  // Every key handed to the recording hook, in order, as it was before any replacement.
  std::vector<KeyCode> keys;
  int idleCalls = 0;
  // Used only while `replace` is set; 0 makes GetKey give 0, which the tests treat as a swallowed
  // key.
  KeyCode replacement = 0;
  bool replace = false;
};
// Hooks are plain functions with no context argument, so what they see has to be kept at namespace
// scope.
HookLog hookLog;

// Records the key first and replaces it after, so `keys` lists what was read and not what GetKey
// returned.
void RecordingKeyHook(KeyCode& key, uint8_t& /*column*/, uint8_t& /*row*/) {
  hookLog.keys.push_back(key);
  if (hookLog.replace) key = hookLog.replacement;
}

void CountingIdleHook() { ++hookLog.idleCalls; }

class KeysTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    // The global outlives each fixture and must be cleared here.
    hookLog = HookLog{};
  }

  // Restarts on a plain (not enhanced) keyboard.
  void UsePlainKeyboard() {
    sys.SetEnhancedKeyboard(false);
    // Detection runs only at start-up, so a changed keyboard flag has no effect until Restart.
    Restart();
  }

  void UseMouse() {
    // Three buttons, so that cases with the middle button have a button to press.
    sys.InstallMouse(3);
    Restart();
  }

  // Reads one key and returns the code that GetKey left in LastKey.
  KeyCode Next() {
    GetKey();
    return LastKey;
  }
};

// ---------------- Start-up ----------------

TEST_F(KeysTest, StartUpResetsTheStateAndDetectsTheKeyboard) {
  EXPECT_TRUE(EnhancedKeyboard);
  sys.Type("a");
  SetKeyHook(RecordingKeyHook);
  SetIdleHook(CountingIdleHook);
  // Changes every value that start-up must put back, so that the checks below show Restart really
  // resets them.
  DoubleClickTime = 1000;
  GetKey();
  // Num Lock is set here so the check after Restart shows that detection restores the flags
  // exactly as it found them.
  sys.SetShiftFlags(shift::NumLock | shift::Ctrl);
  Restart();
  EXPECT_EQ(LastKey, 0);
  EXPECT_EQ(LastKeyColumn, 0);
  EXPECT_EQ(LastKeyRow, 0);
  EXPECT_EQ(DoubleClickTime, 350);
  EXPECT_EQ(KeyHook, &NoKeyHook);
  EXPECT_EQ(IdleHook, &NoIdleHook);
  EXPECT_TRUE(EnhancedKeyboard);
  // Detection toggles Num Lock to probe the BIOS and puts it back.
  EXPECT_EQ(sys.ShiftFlags(), shift::NumLock | shift::Ctrl);

  UsePlainKeyboard();
  EXPECT_FALSE(EnhancedKeyboard);
}

// ---------------- Keystrokes ----------------

struct KeystrokeCase {
  const char* name;
  uint8_t character;
  uint8_t scanCode;
  uint16_t flags;
  bool enhanced;
  KeyCode expected;
};

class KeystrokeTest : public KeysTest, public ::testing::WithParamInterface<KeystrokeCase> {};

TEST_P(KeystrokeTest, GivesTheKeyCode) {
  const KeystrokeCase& c = GetParam();
  // Restarts before the key is queued, so that the key is read on the plain keyboard.
  if (!c.enhanced) UsePlainKeyboard();
  sys.Key(c.character, c.scanCode, c.flags);
  EXPECT_EQ(Next(), c.expected);
  // Nothing may be held back for the next call once a keystroke has been turned into a code.
  EXPECT_EQ(PendingScanCode, 0);
}

// The numbers show the rule for the cursor pad, where a key's plain code is 256 plus its scan
// code. Home (0x47 = 71) gives 327, Alt adds 80 to make 407, Shift adds 100 to make 427 and Ctrl
// adds 120 to make 447. Alt wins over Ctrl, and Shift wins over Ctrl. A plain keyboard ignores
// Shift but still applies Ctrl, so plain Shift-Del is 256 + 83 = 339.
INSTANTIATE_TEST_SUITE_P(
    Codes, KeystrokeTest,
    ::testing::Values(
        KeystrokeCase{"Letter", 'a', 0x1E, 0, true, 'a'},
        KeystrokeCase{"CtrlC", 3, 0x2E, shift::Ctrl, true, KeyCtrlC},
        KeystrokeCase{"Enter", 13, 0x1C, 0, true, KeyEnter},
        KeystrokeCase{"Esc", 27, 0x01, 0, true, KeyEsc},
        KeystrokeCase{"Char255", 255, 0, 0, true, 255},
        KeystrokeCase{"F1", 0, 0x3B, 0, true, KeyF1},
        KeystrokeCase{"F10", 0, 0x44, 0, true, KeyF10},
        KeystrokeCase{"AltX", 0, 0x2D, shift::Alt, true, KeyAltX},
        KeystrokeCase{"ShiftTab", 0, 0x0F, shift::LeftShift, true, KeyShiftTab},
        KeystrokeCase{"GreyUp", 0xE0, 0x48, 0, true, KeyUp},
        KeystrokeCase{"GreyUpPlainRead", 0xE0, 0x48, 0, false, KeyUp},
        KeystrokeCase{"Keypad224", 0xE0, 0, 0, true, 256},
        KeystrokeCase{"Home", 0, 0x47, 0, true, KeyHome},
        KeystrokeCase{"AltHome", 0, 0x47, shift::Alt, true, 407},
        KeystrokeCase{"CtrlHome", 0, 0x47, shift::Ctrl, true, 447},
        KeystrokeCase{"ShiftHome", 0, 0x47, shift::RightShift, true, 427},
        KeystrokeCase{"ShiftHomePlain", 0, 0x47, shift::RightShift, false, KeyHome},
        KeystrokeCase{"ShiftCtrlHomePlain", 0, 0x47, shift::LeftShift | shift::Ctrl, false, 447},
        KeystrokeCase{"AltBeforeCtrl", 0, 0x47, shift::Alt | shift::Ctrl, true, 407},
        KeystrokeCase{"ShiftBeforeCtrl", 0, 0x50, shift::LeftShift | shift::Ctrl, true, 436},
        KeystrokeCase{"ShiftIns", 0, 0x52, shift::LeftShift, true, KeyShiftIns},
        KeystrokeCase{"ShiftDel", 0, 0x53, shift::LeftShift, true, KeyShiftDel},
        KeystrokeCase{"ShiftDelPlain", 0, 0x53, shift::LeftShift, false, 339},
        KeystrokeCase{"AltDel", 0, 0x53, shift::Alt, true, 419},
        KeystrokeCase{"CtrlDel", 0, 0x53, shift::Ctrl, true, 459},
        // Only the cursor pad takes modifiers: F1 and Ctrl-Right stay as read.
        KeystrokeCase{"AltF1Scan", 0, 0x3B, shift::Alt, true, KeyF1},
        KeystrokeCase{"CtrlRightScan", 0, 0x74, shift::Ctrl, true, 372},
        KeystrokeCase{"ShiftF1Scan", 0, 0x46, shift::LeftShift, true, 326}),
    [](const auto& info) { return info.param.name; });

TEST_F(KeysTest, AnExtendedKeyWithScanCodeZeroLeavesTheNextKeyAlone) {
  // A 0xE0 byte with scan code 0 gives 256. The next typed key must stay in the type-ahead buffer
  // and must not be taken as its second half.
  sys.Key(0xE0, 0);
  sys.Type("q");
  EXPECT_EQ(Next(), 256);
  EXPECT_EQ(sys.TypeAheadCount(), 1u);
  EXPECT_EQ(Next(), 'q');
}

TEST_F(KeysTest, KeysComeInTypedOrder) {
  sys.Type("ab");
  sys.ExtendedKey(0x3B);
  sys.Type("c");
  std::vector<KeyCode> got;
  // Four reads for four queued keys: three typed characters and one extended key.
  for (int i = 0; i < 4; ++i) got.push_back(Next());
  EXPECT_EQ(got, (std::vector<KeyCode>{'a', 'b', KeyF1, 'c'}));
}

// ---------------- Hooks ----------------

TEST_F(KeysTest, KeyHookSeesEveryKeyAndDecidesTheResult) {
  sys.ExtendedKey(0x3B);
  EXPECT_EQ(Next(), KeyF1);  // no hook installed

  SetKeyHook(RecordingKeyHook);
  sys.ExtendedKey(0x3B);
  sys.Type("x");
  sys.Type("y");
  EXPECT_EQ(Next(), KeyF1);
  // Still the same hook: these flags only change what RecordingKeyHook does with the 'x' and 'y'
  // keys that follow.
  hookLog.replace = true;
  hookLog.replacement = 0;  // swallowed
  EXPECT_EQ(Next(), 0);
  hookLog.replacement = KeyEsc;  // changed
  EXPECT_EQ(Next(), KeyEsc);
  // The hook still saw 'x' and 'y', even though GetKey returned 0 and Esc for them.
  EXPECT_EQ(hookLog.keys, (std::vector<KeyCode>{KeyF1, 'x', 'y'}));

  SetKeyHook(NoKeyHook);
  sys.Type("z");
  EXPECT_EQ(Next(), 'z');
  // With NoKeyHook installed, 'z' does not reach the recording hook.
  EXPECT_EQ(hookLog.keys.size(), 3u);
}

TEST_F(KeysTest, IdleHookRunsOnEveryPassOfAWait) {
  SetIdleHook(CountingIdleHook);
  sys.Type("a");
  GetKey();
  // The hook runs on the pass that finds the key, so a key already waiting still costs one call.
  EXPECT_EQ(hookLog.idleCalls, 1);  // the key was there on the first pass

  sys.Pause(200);
  sys.Type("b");
  const uint64_t start = sys.Milliseconds();
  GetKey();
  EXPECT_EQ(LastKey, 'b');
  // Several passes, each giving the processor away for a short while.
  EXPECT_GT(hookLog.idleCalls, 5);
  EXPECT_LT(hookLog.idleCalls, 60);
  EXPECT_GE(sys.Milliseconds() - start, 200u);

  SetIdleHook(NoIdleHook);
  const int calls = hookLog.idleCalls;
  sys.Pause(100);
  sys.Type("c");
  GetKey();
  // Once NoIdleHook is back, a wait of 100 ms adds no calls.
  EXPECT_EQ(hookLog.idleCalls, calls);
}

// A hook that waits for a key of its own, as a dialog opened from the hook
// does; it switches itself off while it waits.
std::vector<KeyCode> innerKeys;
// Installs RecordingKeyHook for the inner GetKey so the inner read does not enter this hook again.
// It then puts itself back and sets the key to 0, so the outer GetKey gives 0 for F1.
void ReenteringHook(KeyCode& key, uint8_t& /*column*/, uint8_t& /*row*/) {
  if (key != KeyF1) return;
  SetKeyHook(RecordingKeyHook);
  GetKey();
  innerKeys.push_back(LastKey);
  SetKeyHook(ReenteringHook);
  key = 0;
}

TEST_F(KeysTest, KeyHookMayWaitForKeysItself) {
  innerKeys.clear();
  SetKeyHook(ReenteringHook);
  sys.ExtendedKey(0x3B);
  sys.Type("i");
  sys.Type("o");
  EXPECT_EQ(Next(), 0);  // F1 handled by the hook
  EXPECT_EQ(innerKeys, (std::vector<KeyCode>{'i'}));
  // Only 'i' appears, because RecordingKeyHook was installed only during the inner read, and 'o'
  // came after ReenteringHook was back.
  EXPECT_EQ(hookLog.keys, (std::vector<KeyCode>{'i'}));  // the inner call ran the hook installed then
  EXPECT_EQ(Next(), 'o');
  EXPECT_EQ(KeyHook, &ReenteringHook);
}

// ---------------- Mouse buttons ----------------

struct MouseCase {
  const char* name;
  uint16_t buttons;
  uint16_t flags;
  KeyCode expected;
};

class MouseKeyTest : public KeysTest, public ::testing::WithParamInterface<MouseCase> {};

TEST_P(MouseKeyTest, GivesTheButtonCodeAndCell) {
  const MouseCase& c = GetParam();
  UseMouse();
  // Presses at cell (17, 9); the key code must carry that cell.
  sys.MousePress(c.buttons, 17, 9, c.flags);
  EXPECT_EQ(Next(), c.expected);
  EXPECT_EQ(LastKeyColumn, 17);
  EXPECT_EQ(LastKeyRow, 9);
}

// When several buttons are held, Left wins over Right and Right over Middle. When several
// modifiers are held, Alt wins over Ctrl and Ctrl over Shift.
INSTANTIATE_TEST_SUITE_P(
    Codes, MouseKeyTest,
    ::testing::Values(MouseCase{"Left", button::Left, 0, MouseLeftKey},
                      MouseCase{"Right", button::Right, 0, MouseRightKey},
                      MouseCase{"Middle", button::Middle, 0, MouseMiddleKey},
                      MouseCase{"LeftAndRight", button::Left | button::Right, 0, MouseLeftKey},
                      MouseCase{"RightAndMiddle", button::Right | button::Middle, 0, MouseRightKey},
                      MouseCase{"AltLeft", button::Left, shift::Alt, 501},
                      MouseCase{"CtrlLeft", button::Left, shift::Ctrl, 502},
                      MouseCase{"ShiftLeft", button::Left, shift::RightShift, 503},
                      MouseCase{"AltBeforeCtrl", button::Left, shift::Alt | shift::Ctrl, 501},
                      MouseCase{"CtrlBeforeShift", button::Right, shift::Ctrl | shift::LeftShift, 506},
                      MouseCase{"ShiftMiddle", button::Middle, shift::LeftShift, 511}),
    [](const auto& info) { return info.param.name; });

TEST_F(KeysTest, ClickingTwiceOnOneCellQuicklyIsADoubleClick) {
  UseMouse();
  // Each click presses and releases, reads one code, then waits for the release so the next click
  // starts with no button held.
  auto click = [&](int column, int row, uint32_t pauseBefore = 0) {
    if (pauseBefore != 0) sys.Pause(pauseBefore);
    sys.MousePress(button::Left, column, row);
    sys.MouseRelease(column, row);
    GetKey();
    const KeyCode code = LastKey;
    WaitMouseRelease();
    return code;
  };
  EXPECT_EQ(click(5, 5), MouseLeftKey);
  EXPECT_EQ(click(5, 5), MouseLeftDouble);
  // A double click ends the pair, so the third click on the same cell starts a new one.
  EXPECT_EQ(click(5, 5), MouseLeftKey);  // 540 does not match 500
  EXPECT_EQ(click(5, 5), MouseLeftDouble);
  EXPECT_EQ(click(6, 5), MouseLeftKey);       // another cell
  // The 500 ms pause is longer than the default DoubleClickTime of 350 set at start-up, while the
  // 250 ms pause on the next line fits inside it.
  EXPECT_EQ(click(6, 5, 500), MouseLeftKey);  // too late: more than 6 ticks
  EXPECT_EQ(click(6, 5, 250), MouseLeftDouble);

  DoubleClickTime = 0;  // no interval at all: only the same tick counts
  // With a limit of 0, a second click after 200 ms is too late.
  EXPECT_EQ(click(6, 5, 200), MouseLeftKey);
}

TEST_F(KeysTest, ADoubleClickNeedsTheSameButtonAndModifier) {
  UseMouse();
  sys.MousePress(button::Left, 3, 3);
  sys.MouseRelease(3, 3);
  sys.MousePress(button::Left, 3, 3, shift::Ctrl);
  sys.MouseRelease(3, 3);
  sys.MousePress(button::Right, 3, 3);
  EXPECT_EQ(Next(), MouseLeftKey);
  WaitMouseRelease();
  // Ctrl-Left right after Left is not a double click: its modifier differs, so it gives its own
  // code, 502.
  EXPECT_EQ(Next(), 502);
  WaitMouseRelease();
  EXPECT_EQ(Next(), MouseRightKey);
}

TEST_F(KeysTest, WithoutAMouseButtonsGiveNoCodes) {
  sys.RemoveMouse();
  // Restart is needed so that start-up sees no driver. After that, the queued presses give no
  // codes and 'k' is the first key read.
  Restart();
  sys.MousePress(button::Left, 3, 3);
  sys.MouseRelease(3, 3);
  sys.Type("k");
  EXPECT_EQ(Next(), 'k');
}

TEST_F(KeysTest, AKeystrokeCarriesTheMouseCellOfTheLastReading) {
  UseMouse();
  // The key takes the cell of the last mouse reading, because the keystroke itself has no
  // position.
  sys.MouseMoveTo(30, 12);
  sys.Type("m");
  EXPECT_EQ(Next(), 'm');
  EXPECT_EQ(LastKeyColumn, 30);
  EXPECT_EQ(LastKeyRow, 12);
}

// ---------------- Timed waits ----------------

TEST_F(KeysTest, WaitKeyTimesOutWithoutCallingTheKeyHook) {
  SetKeyHook(RecordingKeyHook);
  sys.Type("a");
  GetKey();
  // The pause gives the clock room. No key follows it, so WaitKey must time out.
  sys.Pause(5000);
  const uint64_t start = sys.Milliseconds();
  EXPECT_FALSE(WaitKey(1000));
  const uint64_t waited = sys.Milliseconds() - start;
  EXPECT_EQ(LastKey, 0);
  EXPECT_GT(waited, 1000u);
  EXPECT_LT(waited, 1100u);
  // A time-out calls no key hook, so only the 'a' read earlier is recorded.
  EXPECT_EQ(hookLog.keys, (std::vector<KeyCode>{'a'}));
}

TEST_F(KeysTest, WaitKeyGivesAKeyThatComesInTime) {
  SetKeyHook(RecordingKeyHook);
  sys.Pause(600);
  // The F10 key arrives 600 ms into a 1000 ms wait.
  sys.ExtendedKey(0x44);
  EXPECT_TRUE(WaitKey(1000));
  EXPECT_EQ(LastKey, KeyF10);
  EXPECT_EQ(hookLog.keys, (std::vector<KeyCode>{KeyF10}));

  // A key that the hook swallows leaves 0 too, but it came in time.
  hookLog.replace = true;
  sys.Pause(300);
  sys.ExtendedKey(0x3B);
  EXPECT_TRUE(WaitKey(1000));
  EXPECT_EQ(LastKey, 0);
  EXPECT_EQ(hookLog.keys, (std::vector<KeyCode>{KeyF10, KeyF1}));
}

TEST_F(KeysTest, WaitKeyWithoutTimeOutWaitsAsLongAsItTakes) {
  sys.Pause(120000);
  sys.Type("z");
  // A limit of 0 means no limit, so the two-minute pause before 'z' is waited through.
  WaitKey(0);
  EXPECT_EQ(LastKey, 'z');
  EXPECT_GE(sys.Milliseconds(), 12ull * 3600 * 1000 + 120000);
}

TEST_F(KeysTest, WaitKeyTakesAMouseButton) {
  UseMouse();
  sys.Pause(300);
  sys.MousePress(button::Right, 8, 4);
  EXPECT_TRUE(WaitKey(1000));
  EXPECT_EQ(LastKey, MouseRightKey);
  EXPECT_EQ(LastKeyColumn, 8);
  EXPECT_EQ(LastKeyRow, 4);
}

TEST_F(KeysTest, WaitKeyAcrossMidnightNeitherEndsEarlyNorHangs) {
  // Starts 0.5 s before midnight, so the one-second wait runs across the point where the time of
  // day goes back to zero.
  sys.SetTime(23, 59, 59, 50);
  sys.Pause(5000);
  const uint64_t start = sys.Milliseconds();
  EXPECT_FALSE(WaitKey(1000));
  EXPECT_EQ(LastKey, 0);
  const uint64_t waited = sys.Milliseconds() - start;
  EXPECT_GT(waited, 900u);
  EXPECT_LT(waited, 1200u);
}

// ---------------- Buffer and shift state ----------------

TEST_F(KeysTest, FlushKeysEmptiesTheTypeAheadButKeepsLastKey) {
  EXPECT_FALSE(KeyWaiting());
  sys.Type("x");
  GetKey();
  sys.Type("abc");
  EXPECT_TRUE(KeyWaiting());
  FlushKeys();
  EXPECT_FALSE(KeyWaiting());
  // FlushKeys empties the type-ahead in a single flush call.
  EXPECT_EQ(sys.Flushes(), 1);
  EXPECT_EQ(LastKey, 'x');
}

TEST_F(KeysTest, KeyWaitingIgnoresTheMouse) {
  UseMouse();
  // A held mouse button is not a waiting key.
  sys.SetMouseButtons(button::Left);
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(KeysTest, ShiftStateFunctionsReadTheirBits) {
  struct Case {
    uint16_t flags;
    bool alt, ctrl, shiftDown;
  };
  const std::vector<Case> cases = {
      {0, false, false, false},
      {shift::RightShift, false, false, true},
      {shift::LeftShift, false, false, true},
      {shift::Ctrl, false, true, false},
      {shift::Alt, true, false, false},
      {shift::NumLock, false, false, false},
      {shift::Alt | shift::Ctrl | shift::LeftShift | shift::RightShift, true, true, true},
  };
  for (const Case& c : cases) {
    // Num Lock alone must set none of the three results.
    sys.SetShiftFlags(c.flags);
    EXPECT_EQ(AltDown(), c.alt) << c.flags;
    EXPECT_EQ(CtrlDown(), c.ctrl) << c.flags;
    EXPECT_EQ(ShiftDown(), c.shiftDown) << c.flags;
  }
}

TEST_F(KeysTest, ReadTicksCountsFromMidnight) {
  sys.SetTime(1, 0, 0);
  EXPECT_EQ(ReadTicks(), 65520u);  // 3600 s x 18.2
  sys.SetTime(0, 0, 0);
  // The count goes back to 0 at midnight.
  EXPECT_EQ(ReadTicks(), 0u);
}

TEST(IsMouseKeyTest, CoversEveryButtonModifierAndDoubleClick) {
  // The mouse codes run from MouseLeftKey up to the double-click code of Middle with its last
  // modifier. Codes just outside that range, and key codes such as KeyWindowMoved, are not mouse
  // keys.
  EXPECT_FALSE(IsMouseKey(MouseLeftKey - 1));
  EXPECT_TRUE(IsMouseKey(MouseLeftKey));
  EXPECT_TRUE(IsMouseKey(MouseLeftDouble));
  EXPECT_TRUE(IsMouseKey(MouseMiddleKey + 3 + DoubleClickOffset));
  EXPECT_FALSE(IsMouseKey(MouseMiddleKey + 3 + DoubleClickOffset + 1));
  EXPECT_FALSE(IsMouseKey(KeyWindowMoved));
  EXPECT_FALSE(IsMouseKey(KeyEnter));
}

}  // namespace
}  // namespace tamsel
