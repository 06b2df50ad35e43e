/*
 * Tests moving windows by keyboard and by mouse, plus the helpers that decide whether a key or
 * click is a window event and that turn screen positions into inner positions. Each test queues
 * keys and mouse actions on the simulated system first, and only then calls the code that reads
 * them. The fixture's wait hook runs one queued step each time the system waits, so a step can
 * check the screen mid-move and then queue the next input. A test with no queued steps relies on
 * its input alone to end the move, or on the idle hook that throws.
 */
#include "windows/move_window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "keyboard/keys.h"
#include "keyboard/mouse.h"
#include "screen/compose.h"
#include "screen/scheme.h"
#include "support/library.h"
#include "system/scan_codes.h"
#include "windows/message_box.h"
#include "windows/window_stack.h"

namespace tamsel {
namespace {

const char* const WarningText = "^This disk contains files.|^~Overwrite~?";

class MoveWindowTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    Prepare();
  }

  // The prompt colours here are the attributes the first test reads back (0x5F for the text, 0x5E
  // for its hot letter). The '.' fill on 0x07 makes any cell a moved window uncovers read as '.'.
  void Prepare() {
    DialogFrameStyle = box::SingleAlt;
    ColourScheme[scheme::MovePrompt] = 0x5F;
    ColourScheme[scheme::MovePromptHot] = 0x5E;
    sys.FillScreen('.', 0x07);
    // Each wait pops and runs only the oldest step. With the queue empty it returns at once, so
    // the wait goes on with whatever input is scripted.
    sys.OnWait([this] {
      if (steps_.empty()) return;
      auto step = std::move(steps_.front());
      steps_.pop_front();
      step();
    });
  }

  // Prepare is repeated after Restart so the fill, colours and wait hook apply to the restarted
  // library with the mouse installed.
  void UseMouse() {
    sys.InstallMouse(2);
    Restart();
    Prepare();
  }

  void Then(std::function<void()> step) { steps_.push_back(std::move(step)); }
  // Every press is queued before the code under test runs, so a move reads them in one go without
  // waiting between them.
  void Press(uint8_t scan, int times = 1) {
    for (int i = 0; i < times; ++i) sys.ExtendedKey(scan);
  }
  void Enter() { sys.Key(13, scan::Enter); }

  // A shown, movable window.
  WindowHandle ShowMovable(int x1, int y1, int x2, int y2, BoxStyle style = box::Single) {
    const WindowHandle handle = OpenWindow(x1, y1, x2, y2, style);
    SetWindowControls(handle, MovableControls);
    ActivateWindow(handle);
    RefreshScreen();
    return handle;
  }

  std::deque<std::function<void()>> steps_;
};

// ---------------- Keyboard ----------------

TEST_F(MoveWindowTest, CtrlF5AndArrowsMoveAMessageBox) {
  // Queued before AskYesNo at the end. The box opens, reads Ctrl+F5 and starts its move, and the
  // first wait runs the step below.
  sys.ExtendedKey(scan::CtrlF5, shift::Ctrl);
  Then([&] {
    // The prompt stands in front: columns 25 to 56, rows 11 to 14.
    EXPECT_EQ(sys.CharAt(25, 11), 0xDA);
    EXPECT_EQ(sys.CharAt(56, 14), 0xD9);
    EXPECT_EQ(sys.TextAt(27, 12, 28), "Move window using arrow keys");
    EXPECT_EQ(sys.AttrAt(27, 12), 0x5F);
    EXPECT_EQ(sys.TextAt(30, 13, 21), "Press Enter when done");
    EXPECT_EQ(sys.AttrAt(30, 13), 0x5F);
    EXPECT_EQ(sys.AttrAt(36, 13), 0x5E);
    // The cursor sits on the prompt's second line, 15 columns from its left edge: column 40, row
    // 13.
    EXPECT_EQ(sys.CursorColumn(), 25 + 15);
    EXPECT_EQ(sys.CursorRow(), 13);
    Press(scan::Left, 5);
    Enter();
  });
  // The box started at (24, 10) to (58, 17); five Left presses put its corners at (19, 10) and
  // (53, 17). Column 58 of row 10 is uncovered and shows the '.' fill again.
  Then([&] {
    // The box moved 5 columns left; the prompt is gone and the box waits.
    EXPECT_EQ(sys.CharAt(19, 10), 0xDA);
    EXPECT_EQ(sys.CharAt(53, 17), 0xD9);
    EXPECT_EQ(sys.TextAt(25, 15, 9), "   Yes   ");
    EXPECT_EQ(sys.RowText(12).find("Move window"), std::string::npos);
    EXPECT_EQ(sys.CharAt(58, 10), '.');
    EXPECT_EQ(FindWindow(0)->screenColumn, 19);
    Enter();
  });
  // Enter on the default button makes AskYesNo return 1. The box is then closed, leaving no window
  // in the list.
  EXPECT_EQ(AskYesNo("Warning", WarningText), 1);
  EXPECT_EQ(WindowList, nullptr);
}

// Ends a move whose key loop reads without ever waiting.
void StopSpinning() {
  // The count lives across every test that installs this hook. Every 5000th idle call throws, so a
  // loop that never waits fails the test instead of hanging it.
  static int passes = 0;
  if (++passes % 5000 == 0) throw std::runtime_error("the move reads keys without waiting");
}

// The left button is pressed during a keyboard move and held for 500 before release. The move must
// wait that out and then apply the two Left presses: 24 - 2 = 22.
TEST_F(MoveWindowTest, AMouseButtonHeldDuringAKeyboardMoveIsWaitedOut) {
  UseMouse();
  SetIdleHook(StopSpinning);
  sys.ExtendedKey(scan::CtrlF5, shift::Ctrl);
  sys.MousePress(button::Left, 5, 5);
  sys.Pause(500);
  sys.MouseRelease(5, 5);
  Press(scan::Left, 2);
  Enter();
  Then([&] {
    EXPECT_EQ(FindWindow(0)->screenColumn, 22);
    Enter();
  });
  EXPECT_EQ(AskYesNo("Warning", WarningText), 1);
}

TEST_F(MoveWindowTest, ArrowsStopWhereTheWindowWouldLeaveItsBounds) {
  struct Case {
    const char* name;
    uint8_t scan;
    int times;
    int column, row;
  };
  // A 10 x 5 window at (1, 1): it may go until one column or row still lies
  // within (1, 1) to (80, 25).
  const std::vector<Case> cases = {
      {"left", scan::Left, 9, -8, 1},    {"left, one too many", scan::Left, 10, -8, 1},
      {"up", scan::Up, 4, 1, -3},        {"up, far too many", scan::Up, 12, 1, -3},
      {"right", scan::Right, 79, 80, 1}, {"right, one too many", scan::Right, 80, 80, 1},
      {"down", scan::Down, 24, 1, 25},   {"down, one too many", scan::Down, 25, 1, 25},
  };
  for (const Case& c : cases) {
    const WindowHandle handle = ShowMovable(1, 1, 10, 5);
    Press(c.scan, c.times);
    sys.Type("x");  // any other key is read and ignored
    sys.Key(27, scan::Esc);  // Esc ends the move without undoing it
    // The keys were queued beforehand, so MoveWindow returns only after Esc. ScriptDone then
    // confirms that every queued key, the extra presses included, was consumed.
    MoveWindow(false, 1, 1);
    EXPECT_EQ(FindWindow(handle)->screenColumn, c.column) << c.name;
    EXPECT_EQ(FindWindow(handle)->screenRow, c.row) << c.name;
    EXPECT_EQ(TopWindow(), FindWindow(handle)) << c.name;  // the prompt is closed
    EXPECT_TRUE(sys.ScriptDone()) << c.name;
    CloseWindow(handle);
  }
}

TEST_F(MoveWindowTest, AWindowWithOnlyItsLastColumnShowingIsComposedThere) {
  const WindowHandle handle = ShowMovable(1, 1, 10, 5);
  Press(scan::Left, 10);
  Enter();
  MoveWindow(false, 1, 1);
  // At column -8 only the last column, 1, lies on screen. Row 1 of column 1 shows the top-right
  // corner and row 5 the bottom-right, while column 2 still shows the fill.
  EXPECT_EQ(FindWindow(handle)->screenColumn, -8);
  EXPECT_EQ(sys.CharAt(1, 1), 0xBF);  // the top-right corner
  EXPECT_EQ(sys.CharAt(1, 5), 0xD9);
  EXPECT_EQ(sys.CharAt(2, 1), '.');
}

TEST_F(MoveWindowTest, OwnBoundsLimitTheMove) {
  const WindowHandle handle = ShowMovable(20, 10, 29, 14);
  WindowRecord& w = *FindWindow(handle);
  // Columns 20 to 29: the last column may go no further left than 15, so the leftmost position is
  // 15 - 9 = 6, reached after 14 of the 20 presses. Going right, the first column stops at 40
  // after 34 of the 40 presses.
  w.minColumn = 15;
  w.maxColumn = 40;
  // Its last column may reach column 15 and its first column 40.
  Press(scan::Left, 20);
  Enter();
  MoveWindow(false, 20, 10);
  EXPECT_EQ(w.screenColumn, 6);
  Press(scan::Right, 40);
  Enter();
  MoveWindow(false, 6, 10);
  EXPECT_EQ(w.screenColumn, 40);
}

TEST_F(MoveWindowTest, WithoutRoomForThePromptTheMoveGoesOnWithoutIt) {
  const WindowHandle handle = ShowMovable(20, 10, 29, 14);
  // With only 100 free the prompt cannot be opened. The step checks that the top window is still
  // the moved one and that the three Right presses were drawn at column 23.
  sys.SetFreeMemory(100);
  Press(scan::Right, 3);
  Then([&] {
    EXPECT_EQ(TopWindow(), FindWindow(handle));  // no prompt
    EXPECT_EQ(sys.CharAt(23, 10), 0xDA);         // each move already shown
    Enter();
  });
  sys.Pause(10);
  MoveWindow(false, 20, 10);
  EXPECT_EQ(FindWindow(handle)->screenColumn, 23);
}

// ---------------- Mouse ----------------

TEST_F(MoveWindowTest, DraggingTheTopRowMovesABoxByThePointersTravel) {
  UseMouse();
  // The box's top row is row 10, spanning columns 24 to 58. The pointer travels +3 columns and +2
  // rows, so the box goes to (27, 12) and its Yes button from (30, 15) to (33, 17).
  sys.MousePress(button::Left, 40, 10);
  sys.MouseMoveTo(41, 11);
  sys.MouseMoveTo(43, 12);
  sys.MouseRelease(43, 12);
  Then([&] {
    EXPECT_EQ(FindWindow(0)->screenColumn, 27);
    EXPECT_EQ(FindWindow(0)->screenRow, 12);
    EXPECT_EQ(sys.CharAt(27, 12), 0xDA);
    EXPECT_EQ(sys.TextAt(33, 17, 9), "   Yes   ");
    EXPECT_EQ(sys.CharAt(24, 10), '.');
    // The pointer was confined to the screen for the drag.
    std::vector<MouseCall> limits;
    // Only calls 7 and 8 are kept; the expected list has each of them twice, in alternating order.
    for (const MouseCall& call : sys.MouseCalls()) {
      if (call.function == 7 || call.function == 8) limits.push_back(call);
    }
    EXPECT_EQ(limits, (std::vector<MouseCall>{{7, 7, 639}, {8, 7, 199}, {7, 7, 639}, {8, 7, 199}}));
    Enter();
  });
  EXPECT_EQ(AskYesNo("Warning", WarningText), 1);
}

TEST_F(MoveWindowTest, PressingOtherFrameEdgesDoesNotMoveTheBox) {
  UseMouse();
  struct Cell {
    int column, row;
  };
  // These cells are the left edge, the right edge and the bottom row of the box at (24, 10) to
  // (58, 17). A drag from any of them leaves the box where it was.
  for (const Cell& cell : std::vector<Cell>{{24, 12}, {58, 12}, {40, 17}}) {
    sys.MousePress(button::Left, cell.column, cell.row);
    sys.MouseMoveTo(cell.column + 3, cell.row + 2);
    sys.MouseRelease(cell.column + 3, cell.row + 2);
    Then([&] {
      EXPECT_EQ(FindWindow(0)->screenColumn, 24) << cell.column << "," << cell.row;
      EXPECT_EQ(FindWindow(0)->screenRow, 10) << cell.column << "," << cell.row;
      Enter();
    });
    EXPECT_EQ(AskYesNo("Warning", WarningText), 1);
  }
}

TEST_F(MoveWindowTest, HandleWindowEventReportsAMoveAsKeyWindowMoved) {
  UseMouse();
  const WindowHandle handle = ShowMovable(10, 5, 29, 9);
  struct Case {
    const char* name;
    int toColumn, toRow;
    KeyCode expected;
  };
  // The window is not reset between cases. The third case targets (15, 7), where the second left
  // it, so the pointer returns to its start and the key stays MouseLeftKey.
  const std::vector<Case> cases = {
      {"sideways", 15, 5, KeyWindowMoved},
      {"down only", 15, 7, KeyWindowMoved},
      {"back where it started", 15, 7, MouseLeftKey},
  };
  for (const Case& c : cases) {
    WindowRecord& w = *FindWindow(handle);
    // The press lands two columns into the top row. SetMousePixel takes pixel positions, 8 per
    // text cell, counted from 0.
    const uint8_t startColumn = static_cast<uint8_t>(w.screenColumn + 2);
    const uint8_t startRow = static_cast<uint8_t>(w.screenRow);
    const int dx = c.toColumn - w.screenColumn;
    const int dy = c.toRow - w.screenRow;
    // The button is down on the top row when the event is handled.
    sys.SetMouseButtons(button::Left);
    sys.SetMousePixel(static_cast<uint16_t>((startColumn - 1) * 8),
                      static_cast<uint16_t>((startRow - 1) * 8));
    sys.MouseMoveTo(startColumn + dx, startRow + dy);
    sys.MouseRelease(startColumn + dx, startRow + dy);
    KeyCode key = MouseLeftKey;
    uint8_t column = startColumn, row = startRow;
    ASSERT_TRUE(IsWindowEvent(key, column, row)) << c.name;
    HandleWindowEvent(key, column, row);
    EXPECT_EQ(key, c.expected) << c.name;
    EXPECT_EQ(w.screenColumn, c.toColumn) << c.name;
    EXPECT_EQ(w.screenRow, c.toRow) << c.name;
  }
}

TEST_F(MoveWindowTest, IsWindowEventMeansTheMoveKeyOrAClickOnTheFrame) {
  EXPECT_FALSE(IsWindowEvent(WindowMoveKey, 1, 1));  // no window open
  KeyCode key = WindowMoveKey;
  uint8_t column = 1, row = 1;
  HandleWindowEvent(key, column, row);
  EXPECT_EQ(key, WindowMoveKey);

  const WindowHandle handle = OpenWindow(10, 5, 29, 9, box::Single);
  ActivateWindow(handle);
  struct Case {
    KeyCode key;
    int column, row;
    bool movable;
    bool expected;
  };
  // Ctrl+F5 counts only for a movable window, while a left click or double click on any frame cell
  // counts even when it is not movable. The interior (20, 7), cells beside the frame, a right
  // click and Enter never count.
  const std::vector<Case> cases = {
      {KeyCtrlF5, 1, 1, true, true},
      {KeyCtrlF5, 1, 1, false, false},
      {MouseLeftKey, 10, 5, false, true},
      {MouseLeftKey, 29, 9, true, true},
      {MouseLeftDouble, 20, 5, true, true},
      {MouseLeftKey, 10, 7, true, true},
      {MouseLeftKey, 29, 7, true, true},
      {MouseLeftKey, 20, 9, true, true},
      {MouseLeftKey, 20, 7, true, false},
      {MouseLeftKey, 9, 5, true, false},
      {MouseLeftKey, 30, 5, true, false},
      {MouseRightKey, 10, 5, true, false},
      {KeyEnter, 10, 5, true, false},
  };
  for (const Case& c : cases) {
    // WindowModeFlag is set on every case; only WindowMovable varies.
    FindWindow(handle)->flags =
        static_cast<uint8_t>(WindowModeFlag | (c.movable ? WindowMovable : 0));
    EXPECT_EQ(IsWindowEvent(c.key, static_cast<uint8_t>(c.column), static_cast<uint8_t>(c.row)),
              c.expected)
        << c.key << " at " << c.column << "," << c.row << (c.movable ? " movable" : "");
  }
  // A window that may not be moved stays for its move key.
  FindWindow(handle)->flags = WindowModeFlag;
  key = WindowMoveKey;
  HandleWindowEvent(key, column, row);
  EXPECT_EQ(key, WindowMoveKey);
  EXPECT_EQ(FindWindow(handle)->screenColumn, 10);
}

// ---------------- Inner positions ----------------

TEST_F(MoveWindowTest, InnerPositionsCountFromTheInnerRectangle) {
  EXPECT_EQ(InnerColumn(0, 5), 0);  // no window
  EXPECT_EQ(InnerRow(0, 5), 0);
  struct Case {
    BoxStyle style;
    int innerLeft, innerTop;
  };
  // innerLeft and innerTop give each style's first inner cell, counted from 1 at the outer corner.
  // Style 0 has no frame, so its inner rectangle starts at the corner (1, 1).
  const std::vector<Case> cases = {{0, 1, 1}, {1, 2, 2}, {4, 2, 2}, {5, 2, 4},
                                   {7, 3, 2}, {8, 3, 2}, {9, 2, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.style});
    const WindowHandle handle = OpenWindow(11, 6, 40, 20, c.style);
    const int firstColumn = 11 + c.innerLeft - 1;
    const int firstRow = 6 + c.innerTop - 1;
    EXPECT_EQ(InnerColumn(handle, static_cast<uint8_t>(firstColumn)), 1);
    // Handle 0 with a window open is counted from that window's inner rectangle too, so
    // firstColumn + 4 is inner column 5.
    EXPECT_EQ(InnerColumn(0, static_cast<uint8_t>(firstColumn + 4)), 5);
    EXPECT_EQ(InnerColumn(handle, 10), 0);  // left of the window
    EXPECT_EQ(InnerColumn(handle, 41), 0);  // right of it
    EXPECT_EQ(InnerRow(handle, static_cast<uint8_t>(firstRow)), 1);
    EXPECT_EQ(InnerRow(handle, 21), 0);
    if (c.innerLeft > 1) {
      EXPECT_EQ(InnerColumn(handle, 11), 0);  // the left frame column
    }
    if (c.style != 0) {
      EXPECT_EQ(InnerRow(handle, 6), 0);  // the top frame row
    }
    CloseWindow(handle);
  }
  // Every window is closed by now, and handle 3 names none, so the result is 0.
  EXPECT_EQ(InnerColumn(3, 20), 0);  // a handle that names no window
}

}  // namespace
}  // namespace tamsel
