// Keyboard input: keys and mouse buttons as one code space, the key hook that
// sees every key first and the idle hook that runs on every pass of a wait.
#pragma once

#include <cstdint>

namespace tamsel {

// 0 no key; 1 to 255 an ordinary character; 256 + scan code an extended key;
// 407 to 459 modified cursor-pad keys; 500 to 551 mouse buttons.
using KeyCode = uint16_t;

inline constexpr KeyCode KeyCtrlC = 3;
inline constexpr KeyCode KeyTab = 9;
inline constexpr KeyCode KeyEnter = 13;
inline constexpr KeyCode KeyEsc = 27;
inline constexpr KeyCode KeySpace = 32;
inline constexpr KeyCode KeyShiftIns = 261;
inline constexpr KeyCode KeyShiftDel = 263;
inline constexpr KeyCode KeyShiftTab = 271;
inline constexpr KeyCode KeyAltY = 277;
inline constexpr KeyCode KeyAltO = 280;
inline constexpr KeyCode KeyAltX = 301;
inline constexpr KeyCode KeyAltN = 305;
inline constexpr KeyCode KeyF1 = 315;
inline constexpr KeyCode KeyF2 = 316;
inline constexpr KeyCode KeyF3 = 317;
inline constexpr KeyCode KeyF4 = 318;
inline constexpr KeyCode KeyF5 = 319;
inline constexpr KeyCode KeyF6 = 320;
inline constexpr KeyCode KeyF7 = 321;
inline constexpr KeyCode KeyF8 = 322;
inline constexpr KeyCode KeyF9 = 323;
inline constexpr KeyCode KeyF10 = 324;
inline constexpr KeyCode KeyHome = 327;
inline constexpr KeyCode KeyUp = 328;
inline constexpr KeyCode KeyLeft = 331;
inline constexpr KeyCode KeyRight = 333;
inline constexpr KeyCode KeyEnd = 335;
inline constexpr KeyCode KeyDown = 336;
inline constexpr KeyCode KeyCtrlF5 = 354;
inline constexpr KeyCode MouseLeftKey = 500;
inline constexpr KeyCode MouseRightKey = 504;
inline constexpr KeyCode MouseMiddleKey = 508;
inline constexpr KeyCode MouseLeftDouble = 540;

// Added to a mouse code when the same button is pressed again on the same
// cell within DoubleClickTime.
inline constexpr KeyCode DoubleClickOffset = 40;
// The highest mouse code: the middle button with Shift, double-clicked.
inline constexpr KeyCode MouseLastKey = 551;

// Put in place of a key when a window event moved the window.
inline constexpr KeyCode KeyWindowMoved = 601;

// The code is a mouse button (with or without a modifier, single or double).
constexpr bool IsMouseKey(KeyCode key) { return key >= MouseLeftKey && key <= MouseLastKey; }

using KeyHookProc = void (*)(KeyCode& key, uint8_t& column, uint8_t& row);
using IdleHookProc = void (*)();

extern KeyCode LastKey;        // the last key delivered, as the key hook left it
extern uint8_t LastKeyColumn;  // mouse cell taken with the last key
extern uint8_t LastKeyRow;
extern uint32_t LastKeyTime;  // tick count when the last key was delivered
extern uint8_t PendingScanCode;  // held back by the two-step raw read; 0 = none
extern bool EnhancedKeyboard;
extern uint16_t DoubleClickTime;  // milliseconds
extern KeyHookProc KeyHook;
extern IdleHookProc IdleHook;

// The do-nothing hooks; installing them switches a hook off.
void NoKeyHook(KeyCode& key, uint8_t& column, uint8_t& row);
void NoIdleHook();

// Resets the key state, detects the enhanced keyboard and installs the
// do-nothing hooks. Runs after MouseInit.
void KeysInit();

void SetKeyHook(KeyHookProc hook);
void SetIdleHook(IdleHookProc hook);

// Waits for a key or a mouse button, sets LastKey and the last-key cell and
// time, then calls the key hook on them.
void GetKey();
// As GetKey, but gives up after `timeout` milliseconds (0: never) with
// LastKey 0 and without calling the key hook. True when a key or button was
// read, false when the time ran out: a key that the hook handled leaves
// LastKey 0 as well, and is still no time-out.
bool WaitKey(int32_t timeout);
// A keystroke waits in the type-ahead buffer (the mouse is not looked at).
bool KeyWaiting();
// Discards every keystroke typed ahead; LastKey stays.
void FlushKeys();
bool AltDown();
bool CtrlDown();
bool ShiftDown();
// The 18.2 Hz tick count since midnight.
uint32_t ReadTicks();

}  // namespace tamsel
