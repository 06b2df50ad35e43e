/*
 * Checks the mouse module through its calls to the driver of the test system: detection, behaviour
 * with no driver, cell-to-pixel conversion in both directions, buttons, the pointer, areas and
 * waiting for release. The fixture installs a two-button mouse, restarts and clears the call log,
 * so each test's checks on sys.MouseCalls() cover only its own calls. Each MouseCall holds a
 * driver function number and its arguments. The cases show that cells are 8 pixels wide and high:
 * a cell is sent as its last pixel, 8·n − 1, and a pixel is read back as its cell, pixel / 8 + 1.
 */
#include "keyboard/mouse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/library.h"

namespace tamsel {
namespace {

// A started library with a two-button mouse and an empty driver-call log.
class MouseTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    // Every test starts with two buttons, and the parameterised tests then change that number.
    UseMouse(2);
  }

  void UseMouse(uint16_t buttons) {
    sys.InstallMouse(buttons);
    // Detection happens only at start-up. The log is cleared after Restart so that detection's own
    // calls are not counted.
    Restart();
    sys.ClearMouseCalls();
  }

  // Keeps only the calls with this driver function number, in their order.
  std::vector<MouseCall> CallsOf(int function) const {
    std::vector<MouseCall> calls;
    for (const MouseCall& call : sys.MouseCalls()) {
      if (call.function == function) calls.push_back(call);
    }
    return calls;
  }

  struct Reading {
    // These fields start as true and non-zero cells, so the no-mouse test proves that ReadMouse
    // writes every output itself.
    bool left = true, middle = true, right = true;
    uint8_t column = 0, row = 0;
  };
  Reading Read() {
    Reading r;
    ReadMouse(r.left, r.middle, r.right, r.column, r.row);
    return r;
  }
};

// ---------------- Detection ----------------

TEST_F(MouseTest, DetectsTheDriverAndItsButtons) {
  EXPECT_TRUE(MousePresent);
  EXPECT_EQ(MouseButtons, 2);
  EXPECT_FALSE(MouseVisible);
  // Start-up leaves the pointer hidden, both in the module's flag and on the driver's side.
  EXPECT_FALSE(sys.PointerShown());
  UseMouse(3);
  EXPECT_TRUE(MousePresent);
  EXPECT_EQ(MouseButtons, 3);
}

TEST_F(MouseTest, StartUpHidesThePointerAgain) {
  ShowMouse(true);
  Restart();
  EXPECT_FALSE(MouseVisible);
}

class NoMouseTest : public MouseTest, public ::testing::WithParamInterface<bool> {};

TEST_P(NoMouseTest, NeverCallsTheDriverAndEveryServiceDoesNothing) {
  // Both ways of removing the driver named by the parameter must be detected as no mouse.
  sys.RemoveMouse(/*iretVector=*/GetParam());
  sys.ClearMouseCalls();
  Restart();
  EXPECT_FALSE(MousePresent);
  EXPECT_EQ(MouseButtons, 0);

  sys.SetMouseButtons(button::Left);  // whatever the hardware does is not seen
  ShowMouse(true);
  EXPECT_FALSE(MouseVisible);
  MoveMouse(10, 10);
  SetMouseWindow(1, 1, 80, 25);
  const Reading r = Read();
  EXPECT_FALSE(r.left || r.middle || r.right);
  // Without a driver, a reading gives cell (1, 1) and no buttons.
  EXPECT_EQ(r.column, 1);
  EXPECT_EQ(r.row, 1);
  EXPECT_FALSE(MouseInArea(1, 1, 80, 25));
  WaitMouseRelease();  // returns at once although a button is "held"
  // No service asked the driver anything, not even to set the window or the position.
  EXPECT_TRUE(sys.MouseCalls().empty());
}

INSTANTIATE_TEST_SUITE_P(Vectors, NoMouseTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "IretVector" : "NullVector"; });

// ---------------- Cells and pixels ----------------

TEST_F(MouseTest, MoveMouseSendsTheCellsPixel) {
  struct Case {
    int16_t column, row;
    uint16_t x, y;
  };
  // Column 10 is sent as x = 8·10 − 1 = 79, and row 25 as y = 199. Cell (0, 0) gives pixel (0, 0),
  // not −1.
  const std::vector<Case> cases = {
      {1, 25, 7, 199}, {1, 1, 7, 7}, {80, 25, 639, 199}, {10, 3, 79, 23}, {0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    sys.ClearMouseCalls();
    MoveMouse(c.column, c.row);
    EXPECT_EQ(sys.MouseCalls(), (std::vector<MouseCall>{{4, c.x, c.y}}))
        << "cell " << c.column << "," << c.row;
  }
}

TEST_F(MouseTest, SetMouseWindowSetsHorizontalThenVerticalLimits) {
  SetMouseWindow(2, 3, 79, 24);
  // The window uses the same mapping: columns 2 to 79 become x 15 to 631 through function 7, then
  // rows 3 to 24 become y 23 to 191 through function 8.
  EXPECT_EQ(sys.MouseCalls(), (std::vector<MouseCall>{{7, 15, 631}, {8, 23, 191}}));
}

TEST_F(MouseTest, ReadMouseGivesTheCellOfThePixel) {
  struct Case {
    uint16_t x, y;
    uint8_t column, row;
  };
  // For example, 320 / 8 + 1 = 41 and 100 / 8 + 1 = 13, so pixel (320, 100) is cell (41, 13).
  const std::vector<Case> cases = {
      {79, 199, 10, 25}, {0, 0, 1, 1},     {7, 7, 1, 1},
      {8, 8, 2, 2},      {639, 199, 80, 25}, {320, 100, 41, 13},
  };
  for (const Case& c : cases) {
    sys.SetMousePixel(c.x, c.y);
    const Reading r = Read();
    EXPECT_EQ(r.column, c.column) << "pixel " << c.x << "," << c.y;
    EXPECT_EQ(r.row, c.row) << "pixel " << c.x << "," << c.y;
  }
}

TEST_F(MouseTest, CellsSurviveTheRoundTrip) {
  // Sending a cell and reading it back must give the same cell, including at both edges of the
  // 80×25 screen.
  for (int16_t column : {1, 2, 40, 79, 80}) {
    for (int16_t row : {1, 2, 13, 24, 25}) {
      MoveMouse(column, row);
      const Reading r = Read();
      EXPECT_EQ(r.column, column);
      EXPECT_EQ(r.row, row);
    }
  }
}

TEST_F(MouseTest, ReadMouseReportsEachButton) {
  struct Case {
    uint16_t state;
    bool left, middle, right;
  };
  const std::vector<Case> cases = {
      {0, false, false, false},
      {button::Left, true, false, false},
      {button::Right, false, false, true},
      {button::Middle, false, true, false},
      {button::Left | button::Right | button::Middle, true, true, true},
  };
  for (const Case& c : cases) {
    sys.SetMouseButtons(c.state);
    const Reading r = Read();
    EXPECT_EQ(r.left, c.left) << "state " << c.state;
    EXPECT_EQ(r.middle, c.middle) << "state " << c.state;
    EXPECT_EQ(r.right, c.right) << "state " << c.state;
  }
}

// ---------------- Pointer ----------------

TEST_F(MouseTest, ShowMouseShowsHidesAndRemembers) {
  ShowMouse(true);
  EXPECT_TRUE(MouseVisible);
  EXPECT_TRUE(sys.PointerShown());
  ShowMouse(false);
  EXPECT_FALSE(MouseVisible);
  EXPECT_FALSE(sys.PointerShown());
  // Shows with function 1 and hides with function 2, and makes no other call.
  EXPECT_EQ(sys.MouseCalls(), (std::vector<MouseCall>{{1}, {2}}));
}

TEST_F(MouseTest, MouseInAreaIncludesTheBoundsWhileShown) {
  struct Case {
    uint8_t left, top, right, bottom;
    bool inside;
  };
  // The bounds are inclusive, so an area that only touches cell (10, 25) still counts as inside.
  const std::vector<Case> cases = {
      {10, 25, 10, 25, true}, {1, 1, 80, 25, true},   {5, 20, 10, 25, true},
      {10, 25, 20, 25, true}, {1, 1, 9, 25, false},   {11, 1, 80, 25, false},
      {1, 1, 80, 24, false},  {10, 26, 10, 26, false},
  };
  sys.SetMousePixel(79, 199);  // cell (10, 25)
  ShowMouse(true);
  for (const Case& c : cases) {
    EXPECT_EQ(MouseInArea(c.left, c.top, c.right, c.bottom), c.inside)
        << int{c.left} << "," << int{c.top} << "-" << int{c.right} << "," << int{c.bottom};
  }
  // While the pointer is hidden, every area tests false, even the areas that held it before.
  ShowMouse(false);
  for (const Case& c : cases) {
    EXPECT_FALSE(MouseInArea(c.left, c.top, c.right, c.bottom))
        << "hidden, " << int{c.left} << "," << int{c.top};
  }
}

// ---------------- Waiting for the release ----------------

class WaitMouseReleaseTest : public MouseTest, public ::testing::WithParamInterface<uint16_t> {};

TEST_P(WaitMouseReleaseTest, WaitsForEveryButtonThenClearsTheReleaseCounters) {
  UseMouse(GetParam());
  // Held on entry, then the middle one alone, then released: each wait
  // brings one change.
  sys.SetMouseButtons(button::Left | button::Right);
  sys.MousePress(button::Middle, 5, 5);
  sys.MouseRelease(5, 5);
  WaitMouseRelease();
  // The script is used up only if the wait read past every change, which proves it did not return
  // while a button was still held.
  EXPECT_TRUE(sys.ScriptDone()) << "returned while a button was still held";
  // At least one status reading (function 3) for each of the three states.
  EXPECT_GE(CallsOf(3).size(), 3u);

  // After the release, the button release counters are read once per button (function 6, button
  // index as argument). These are the last calls, and the only ones of that kind.
  std::vector<MouseCall> expected = {{6, 0}, {6, 1}};
  if (GetParam() > 2) expected.push_back({6, 2});
  const std::vector<MouseCall>& calls = sys.MouseCalls();
  ASSERT_GE(calls.size(), expected.size());
  EXPECT_EQ(std::vector<MouseCall>(calls.end() - static_cast<std::ptrdiff_t>(expected.size()),
                                   calls.end()),
            expected);
  EXPECT_EQ(CallsOf(6).size(), expected.size());
}

TEST_P(WaitMouseReleaseTest, ReturnsAtOnceWhenNothingIsHeld) {
  UseMouse(GetParam());
  WaitMouseRelease();  // any wait would find the script empty and throw
  // Even with nothing held, the counters are cleared once per button.
  EXPECT_EQ(CallsOf(6).size(), GetParam() > 2 ? 3u : 2u);
}

INSTANTIATE_TEST_SUITE_P(Buttons, WaitMouseReleaseTest, ::testing::Values(2, 3),
                         [](const auto& info) {
                           return std::to_string(info.param) + "Buttons";
                         });

TEST_F(MouseTest, WaitMouseReleaseYieldsBetweenReadings) {
  sys.SetMouseButtons(button::Left);
  int waits = 0;
  // Runs at each yield inside WaitMouseRelease. The first two yields pass 10 ms each, and the
  // third releases the button.
  sys.OnWait([&] {
    ++waits;
    if (waits == 3) {
      sys.MouseRelease(1, 1);
    } else {
      sys.Pause(10);
    }
  });
  WaitMouseRelease();
  EXPECT_EQ(waits, 3);
  // Two counters were cleared, one per button of the fixture's mouse.
  EXPECT_EQ(CallsOf(6).size(), 2u);
}

}  // namespace
}  // namespace tamsel
