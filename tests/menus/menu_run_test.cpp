#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "keyboard/keys.h"
#include "keyboard/mouse.h"
#include "menus/menu_layout.h"
#include "menus/menus.h"
#include "screen/compose.h"
#include "screen/cursor.h"
#include "screen/screen.h"
#include "support/library.h"
#include "system/scan_codes.h"
#include "windows/message_box.h"
#include "windows/popups.h"
#include "windows/window_stack.h"

namespace tamsel {
namespace {

// Scan codes of the keys the menus react to.
// What the callbacks saw, for the tests to look at.
std::vector<int16_t> afterKeyChoices;
std::vector<bool> cursorHiddenAfterKeys;
MemoryPlatform* platform = nullptr;
uint16_t endAfterCalls = 0;  // AfterKey sets 7 on this call (counted from 1); 0 never

void RecordAfterKey(int16_t choice, uint16_t& code) {
  afterKeyChoices.push_back(choice);
  cursorHiddenAfterKeys.push_back(platform->CursorHidden());
  if (endAfterCalls != 0 && afterKeyChoices.size() == endAfterCalls) code = 7;
}

// Turns F1 into "no key" with the code 9, and lets every other key through.
void FilterF1(KeyCode& key, int16_t /*choice*/, uint16_t& code) {
  if (key == KeyF1) {
    key = 0;
    code = 9;
  }
}

// Swallows every key without a code, as an application's key hook may.
void SwallowFilter(KeyCode& key, int16_t /*choice*/, uint16_t& /*code*/) { key = 0; }

class MenuRunTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    platform = &sys;
    afterKeyChoices.clear();
    cursorHiddenAfterKeys.clear();
    endAfterCalls = 0;
  }

  static MenuRecord Menu(int count, uint8_t picks = 1, uint8_t scheme = numbering::None) {
    MenuRecord menu;
    ResetMenu(menu);
    for (int i = 1; i <= count; ++i) menu.Items[static_cast<size_t>(i - 1)] = "Item " + std::to_string(i);
    menu.ItemCount = static_cast<int16_t>(count);
    menu.PicksPerLine = picks;
    menu.Numbering = scheme;
    menu.AfterKey = RecordAfterKey;
    return menu;
  }

  static MenuRecord ChoiceMenu() {
    MenuRecord menu = Menu(3, 1, numbering::Letters);
    menu.Title = "Choice";
    menu.Items[0] = "Make (1) more copy";
    menu.Items[1] = "Make new ~source~ disk";
    menu.Items[2] = "Exit to Main Menu";
    menu.Left = 2;
    menu.Top = 2;
    menu.FrameStyle = box::SingleAlt;
    menu.EscCancels = false;
    return menu;
  }

  // "column,row" of the first cell that differs from `before`; empty when
  // none does.
  std::string FirstChangedCell(const std::vector<uint8_t>& before) const {
    const std::vector<uint8_t>& now = sys.VideoCells();
    for (size_t at = 0; at < now.size() && at < before.size(); ++at) {
      if (now[at] == before[at]) continue;
      const size_t cell = at / 2;
      return std::to_string(cell % 80 + 1) + "," + std::to_string(cell / 80 + 1);
    }
    return "";
  }

  void Enter() { sys.Key('\r', scan::Enter); }
  void Extended(uint8_t scan) { sys.ExtendedKey(scan); }

  // Runs the menu with the scripted input and expects every key to be read.
  void Run(const MenuRecord& menu, int16_t& choice, uint16_t& result, bool inWindow = false) {
    RunMenu(menu, inWindow, choice, result);
    EXPECT_TRUE(sys.ScriptDone());
    EXPECT_EQ(sys.TypeAheadCount(), 0u);
  }
};

TEST_F(MenuRunTest, ChoiceMenuKeys) {
  const MenuRecord menu = ChoiceMenu();
  int16_t choice = 1;
  uint16_t result = 99;

  // Esc moves the bar to the last item and the menu stays open; F1 does
  // nothing; Enter chooses the item under the bar.
  sys.Key(27, scan::Esc);
  Extended(scan::F1);
  Enter();
  Run(menu, choice, result);
  EXPECT_EQ(result, MenuChosen);
  EXPECT_EQ(choice, 3);
  EXPECT_EQ(afterKeyChoices, (std::vector<int16_t>{1, 3, 3, 3}));

  // B or b chooses item 2 at once.
  for (const char* key : {"B", "b"}) {
    SCOPED_TRACE(key);
    choice = 3;
    result = 99;
    sys.Type(key);
    Run(menu, choice, result);
    EXPECT_EQ(result, MenuChosen);
    EXPECT_EQ(choice, 2);
  }

  // Down on item 3 wraps to item 1; Up on item 1 goes back to item 3.
  afterKeyChoices.clear();
  choice = 3;
  Extended(scan::Down);
  Extended(scan::Up);
  Enter();
  Run(menu, choice, result);
  EXPECT_EQ(afterKeyChoices, (std::vector<int16_t>{3, 1, 3, 3}));
  EXPECT_EQ(choice, 3);
}

TEST_F(MenuRunTest, ChoiceMenuMovesTheBarOnTheScreen) {
  const MenuRecord menu = ChoiceMenu();
  int16_t choice = 1;
  uint16_t result = 99;
  Extended(scan::Down);
  Enter();
  Run(menu, choice, result);
  ASSERT_EQ(choice, 2);
  // Item 1 drawn plain again, item 2 under the bar, the menu stays drawn.
  EXPECT_EQ(sys.AttrAt(12, 5), menu.TextColour);
  EXPECT_EQ(sys.AttrAt(12, 6), menu.BarColour);
  EXPECT_EQ(sys.AttrAt(9, 6), menu.HotBarColour);
  EXPECT_EQ(sys.TextAt(17, 3, 6), "Choice");
}

TEST_F(MenuRunTest, MovementKeysWrapAroundTheColumns) {
  struct Case {
    int count;
    uint8_t picks;
    int16_t from;
    uint8_t scan;
    int16_t to;
  };
  const Case cases[] = {
      // Two columns: 1 2 / 3 4 / 5.
      {5, 2, 5, scan::Down, 2}, {5, 2, 4, scan::Down, 1}, {5, 2, 1, scan::Up, 4},
      {5, 2, 2, scan::Up, 5},   {5, 2, 3, scan::Up, 1},   {5, 2, 1, scan::Down, 3},
      // Three columns: 1 2 3 / 4 5 6 / 7 8 9 / 10.
      {10, 3, 1, scan::Up, 9},  {10, 3, 2, scan::Up, 10}, {10, 3, 3, scan::Up, 8},
      {10, 3, 10, scan::Down, 2}, {10, 3, 9, scan::Down, 1},
      // Left, right and space step through the items in order and wrap.
      {5, 2, 5, scan::Right, 1}, {5, 2, 1, scan::Left, 5}, {5, 2, 2, scan::Space, 3},
      // A single row shorter than its columns: up and down stay on items.
      {2, 3, 1, scan::Up, 2},   {2, 3, 2, scan::Up, 1},   {2, 3, 2, scan::Down, 1},
      {2, 3, 1, scan::Down, 2},
      // Home and End.
      {5, 2, 3, scan::Home, 1}, {5, 2, 3, scan::End, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " items in " + std::to_string(c.picks) + " from " +
                 std::to_string(c.from) + " scan " + std::to_string(c.scan));
    int16_t choice = c.from;
    uint16_t result = 99;
    if (c.scan == scan::Space) {
      sys.Key(' ', scan::Space);
    } else {
      Extended(c.scan);
    }
    Enter();
    Run(Menu(c.count, c.picks), choice, result);
    EXPECT_EQ(choice, c.to);
    EXPECT_EQ(result, MenuChosen);
  }
}

TEST_F(MenuRunTest, UnselectableItemsAreSteppedOver) {
  MenuRecord menu = Menu(5);
  menu.Items[0] = "-Off";
  menu.Items[2] = "";
  menu.Items[4] = "-Off";
  int16_t choice = 4;
  uint16_t result = 99;
  // Right from 4 passes over 5 and 1 to 2; Left from 2 wraps over 1 and 5
  // to 4; Home finds 2, End finds 4.
  Extended(scan::Right);
  Extended(scan::Left);
  Extended(scan::Home);
  Extended(scan::End);
  Enter();
  Run(menu, choice, result);
  EXPECT_EQ(afterKeyChoices, (std::vector<int16_t>{4, 2, 4, 2, 4, 4}));

  // With no other selectable item the bar stays where it is.
  for (int i = 1; i <= 5; ++i) menu.Items[static_cast<size_t>(i - 1)] = i == 3 ? "On" : "-Off";
  afterKeyChoices.clear();
  choice = 3;
  for (uint8_t scan : {scan::Right, scan::Left, scan::Down, scan::Up, scan::Home, scan::End}) Extended(scan);
  Enter();
  Run(menu, choice, result);
  EXPECT_EQ(afterKeyChoices, (std::vector<int16_t>(8, 3)));
}

TEST_F(MenuRunTest, HotKeysFollowTheNumbering) {
  struct Case {
    const char* name;
    int count;
    uint8_t scheme;
    bool function;  // an F key rather than typed text
    std::string typed;
    uint8_t scan;
    bool chosen;
    int16_t item;
  };
  const Case cases[] = {
      {"digit with digits", 5, numbering::Digits, false, "4", 0, true, 4},
      {"digit with letters is ignored", 5, numbering::Letters, false, "2", 0, false, 1},
      {"digit with function keys", 10, numbering::Digits, false, "4", 0, true, 4},
      {"F4 with function keys", 10, numbering::Digits, true, "", scan::F4, true, 4},
      {"F4 with digits is ignored", 5, numbering::Digits, true, "", scan::F4, false, 1},
      {"letter beyond the items", 3, numbering::Letters, false, "d", 0, false, 1},
      {"letter with digits is ignored", 5, numbering::Digits, false, "c", 0, false, 1},
      {"digit beyond the items", 3, numbering::Digits, false, "7", 0, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int16_t choice = 1;
    uint16_t result = 99;
    if (c.function) {
      Extended(c.scan);
    } else {
      sys.Type(c.typed);
    }
    if (!c.chosen) Enter();
    Run(Menu(c.count, 1, c.scheme), choice, result);
    EXPECT_EQ(result, MenuChosen);
    EXPECT_EQ(choice, c.item);
  }
}

TEST_F(MenuRunTest, HotKeysDoNotChooseDisabledItems) {
  MenuRecord menu = Menu(4, 1, numbering::Letters);
  menu.Items[1] = "-Disabled";
  int16_t choice = 1;
  uint16_t result = 99;
  sys.Type("b");
  Enter();
  Run(menu, choice, result);
  EXPECT_EQ(choice, 1);
}

TEST_F(MenuRunTest, FirstCapitalsAreSearchedFromTheBarOnward) {
  MenuRecord menu = Menu(4, 1, numbering::FirstCapital);
  menu.Items[0] = "open Save";
  menu.Items[1] = "Copy";
  menu.Items[2] = "-Skip";
  menu.Items[3] = "Send";
  struct Case {
    int16_t from;
    const char* typed;
    int16_t chosen;
  };
  // From item 2 the search passes the disabled item 3 and finds item 4; from
  // item 4 onward item 4 itself comes first; from item 2 wrapping to 1.
  const Case cases[] = {{2, "s", 4}, {4, "S", 4}, {3, "s", 4}, {2, "c", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    int16_t choice = c.from;
    uint16_t result = 99;
    sys.Type(c.typed);
    Run(menu, choice, result);
    EXPECT_EQ(result, MenuChosen);
    EXPECT_EQ(choice, c.chosen);
  }
  menu.Items[3] = "send";
  int16_t choice = 2;
  uint16_t result = 99;
  sys.Type("s");
  Run(menu, choice, result);
  EXPECT_EQ(choice, 1);
  // No item with the capital: the key is ignored.
  choice = 2;
  sys.Type("x");
  Enter();
  Run(menu, choice, result);
  EXPECT_EQ(choice, 2);
}

TEST_F(MenuRunTest, EscEndsTheMenuWhenItCancels) {
  MenuRecord menu = Menu(4);
  int16_t choice = 2;
  uint16_t result = 99;
  sys.Key(27, scan::Esc);
  Run(menu, choice, result);
  EXPECT_EQ(result, MenuEscaped);
  EXPECT_EQ(choice, 2);
}

TEST_F(MenuRunTest, ChoicesOutsideTheItemsStartOnTheFirst) {
  for (int16_t start : {int16_t{0}, int16_t{-4}, int16_t{5}}) {
    SCOPED_TRACE(start);
    afterKeyChoices.clear();
    int16_t choice = start;
    uint16_t result = 99;
    Enter();
    Run(Menu(4), choice, result);
    EXPECT_EQ(choice, 1);
    EXPECT_EQ(afterKeyChoices.front(), 1);
  }
}

TEST_F(MenuRunTest, AfterKeyCanEndTheMenuBeforeTheFirstKey) {
  endAfterCalls = 1;
  const std::vector<uint8_t> before = sys.VideoCells();
  Enter();  // left unread

  int16_t choice = 2;
  uint16_t result = 99;
  RunMenu(Menu(4), true, choice, result);
  EXPECT_EQ(result, 7);
  EXPECT_EQ(choice, 2);
  EXPECT_FALSE(sys.ScriptDone() && sys.TypeAheadCount() == 0);
  // Drawn, then removed again with the popup.
  EXPECT_EQ(sys.VideoCells(), before);
  EXPECT_EQ(PopupCount, 0);

  // Drawn straight on, the menu stays.
  afterKeyChoices.clear();
  RunMenu(Menu(4), false, choice, result);
  EXPECT_EQ(result, 7);
  EXPECT_NE(sys.VideoCells(), before);

  // Ending after a key: the key was acted on first.
  afterKeyChoices.clear();
  endAfterCalls = 3;
  const MenuRecord menu = Menu(4);
  while (!sys.ScriptDone() || sys.TypeAheadCount() != 0) {
    GetKey();  // drop the Enter left over
  }
  Extended(scan::Down);
  Extended(scan::Down);
  choice = 1;
  Run(menu, choice, result);
  EXPECT_EQ(result, 7);
  EXPECT_EQ(choice, 3);
}

TEST_F(MenuRunTest, KeyFilterSeesKeysFirstAndCanEndTheMenu) {
  MenuRecord menu = Menu(4);
  menu.KeyFilter = FilterF1;
  int16_t choice = 1;
  uint16_t result = 99;
  Extended(scan::Down);
  Extended(scan::F1);
  Run(menu, choice, result);
  EXPECT_EQ(result, 9);
  EXPECT_EQ(choice, 2);

  // A key swallowed without a code ends the menu as chosen.
  menu.KeyFilter = SwallowFilter;
  choice = 1;
  result = 99;
  Extended(scan::Down);
  Run(menu, choice, result);
  EXPECT_EQ(result, MenuChosen);
  EXPECT_EQ(choice, 1);
}

TEST_F(MenuRunTest, CursorIsHiddenWhileKeysAreReadAndComesBack) {
  // Drawn straight on, nothing but the menu itself gives the shape back; in
  // its own box, closing the box must not undo that.
  for (bool inWindow : {false, true}) {
    SCOPED_TRACE(inWindow);
    cursorHiddenAfterKeys.clear();
    afterKeyChoices.clear();
    PlaceCursor(4, 20);
    SetCursorShape(6, 7);
    int16_t choice = 1;
    uint16_t result = 99;
    Extended(scan::Down);
    Enter();
    Run(Menu(3), choice, result, inWindow);
    // Shown before the loop, hidden after each key.
    EXPECT_EQ(cursorHiddenAfterKeys, (std::vector<bool>{false, true, true}));
    EXPECT_FALSE(sys.CursorHidden());
    EXPECT_EQ(sys.CursorStart(), 6);
    EXPECT_EQ(sys.CursorEnd(), 7);
    EXPECT_EQ(sys.CursorColumn(), 4);
    EXPECT_EQ(sys.CursorRow(), 20);
  }
}

TEST_F(MenuRunTest, InWindowMenusLeaveTheScreenAsTheyFoundIt) {
  sys.FillScreen('#', 0x2A);
  const std::vector<uint8_t> before = sys.VideoCells();
  int16_t choice = 1;
  uint16_t result = 99;
  Extended(scan::Down);
  Enter();
  Run(ChoiceMenu(), choice, result, true);
  EXPECT_EQ(choice, 2);
  EXPECT_EQ(sys.VideoCells(), before);
  EXPECT_EQ(PopupCount, 0);
}

TEST_F(MenuRunTest, InWindowMenusWithNothingToShowLeaveTheScreenAsTheyFoundIt) {
  // No items and no headings: without a frame the box has no rows (its
  // bottom row lies above its top row), and style 9 is shorter than the
  // row of its pattern. Style 12 is drawn without a frame, as 0.
  for (uint8_t style : {uint8_t{0}, uint8_t{9}, uint8_t{12}}) {
    SCOPED_TRACE(static_cast<int>(style));
    sys.FillScreen('#', 0x2A);
    const std::vector<uint8_t> before = sys.VideoCells();
    MenuRecord menu = Menu(0);
    menu.FrameStyle = style;
    int16_t choice = 1;
    uint16_t result = 99;
    Enter();
    Run(menu, choice, result, true);
    EXPECT_EQ(result, MenuChosen);
    EXPECT_EQ(PopupCount, 0);
    EXPECT_EQ(FirstChangedCell(before), "");
  }
}

// Shows a box on F1, as the application's help does, and swallows the key.
void OkBoxOnF1(KeyCode& key, uint8_t& /*column*/, uint8_t& /*row*/) {
  if (key != KeyF1) return;
  SetKeyHook(NoKeyHook);
  MessageBoxOk("Help", "^Press Enter");
  SetKeyHook(OkBoxOnF1);
  key = 0;
}

TEST_F(MenuRunTest, ABoxFromTheKeyHookLeavesTheMenuItsScreenAndPopup) {
  // A window is open, but the menu is drawn straight onto the screen.
  const WindowHandle window = OpenWindow(50, 15, 70, 22, box::Single);
  ActivateWindow(window);
  RefreshScreen();
  SelectScreen();
  const std::vector<uint8_t> before = sys.VideoCells();
  SetKeyHook(OkBoxOnF1);
  int16_t choice = 1;
  uint16_t result = 99;
  Extended(scan::F1);
  Enter();  // closes the box; the swallowed F1 then ends the menu
  Run(Menu(3), choice, result, true);
  SetKeyHook(NoKeyHook);

  EXPECT_EQ(PopupCount, 0);
  EXPECT_EQ(FirstChangedCell(before), "");
  // The caller goes on drawing onto the screen, not into the window.
  EXPECT_EQ(Target.kind, TargetKind::Page);
  EXPECT_TRUE(IsScreenPage());
  const std::vector<uint8_t> windowCells = FindWindow(window)->cells;
  WriteAt(1, 1, 0x4F, "Z");
  EXPECT_EQ(sys.CharAt(1, 1), 'Z');
  EXPECT_TRUE(FindWindow(window)->cells == windowCells);
  CloseWindow(window);
}

TEST_F(MenuRunTest, HeadingsWiderThanTheBoxStayInIt) {
  sys.FillScreen('#', 0x2A);
  const std::vector<uint8_t> before = sys.VideoCells();
  MenuRecord menu = Menu(2);
  menu.Title = "A title much wider than the items";
  menu.Subtitle = "And a subtitle wider than them too";
  int16_t choice = 1;
  uint16_t result = 99;
  Enter();
  Run(menu, choice, result, true);
  EXPECT_EQ(sys.VideoCells(), before);
}

TEST_F(MenuRunTest, ItemsCutFromATallMenuCannotBeReached) {
  MenuRecord menu = Menu(30);
  menu.Title = "Long";
  menu.FrameStyle = box::SingleAlt;
  int16_t choice = 25;  // beyond the 20 that fit: starts on 1
  uint16_t result = 99;
  Extended(scan::End);
  Enter();
  Run(menu, choice, result);
  EXPECT_EQ(choice, 20);
  choice = 1;
  Extended(scan::Left);
  Enter();
  Run(menu, choice, result);
  EXPECT_EQ(choice, 20);
}

class MenuMouseTest : public MenuRunTest {
 protected:
  void SetUp() override {
    MenuRunTest::SetUp();
    sys.InstallMouse(2);
    Restart();
    ShowMouse(true);
    // Item 2 of the choice menu is drawn on row 6 from column 8 to 31.
  }

  void Click(int column, int row) {
    sys.MousePress(button::Left, column, row);
    sys.MouseRelease(column, row);
  }
};

TEST_F(MenuMouseTest, SingleClickMovesAndDoubleClickChooses) {
  const MenuRecord menu = ChoiceMenu();
  int16_t choice = 1;
  uint16_t result = 99;
  Click(20, 6);
  Enter();
  Run(menu, choice, result);
  EXPECT_EQ(result, MenuChosen);
  EXPECT_EQ(choice, 2);
  EXPECT_EQ(afterKeyChoices, (std::vector<int16_t>{1, 2, 2}));

  afterKeyChoices.clear();
  choice = 1;
  Click(12, 7);
  Click(12, 7);
  Run(menu, choice, result);
  EXPECT_EQ(result, MenuChosen);
  EXPECT_EQ(choice, 3);
  EXPECT_EQ(afterKeyChoices, (std::vector<int16_t>{1, 3, 3}));
}

TEST_F(MenuMouseTest, ClicksOffTheItemsDoNothing) {
  const MenuRecord menu = ChoiceMenu();
  int16_t choice = 1;
  uint16_t result = 99;
  Click(20, 4);  // the blank row under the title
  Click(20, 4);
  Click(60, 6);  // beside the box
  Click(60, 6);
  Enter();
  Run(menu, choice, result);
  EXPECT_EQ(choice, 1);
}

// Ends a run whose key loop reads without ever waiting.
void StopSpinning() {
  static int passes = 0;
  if (++passes % 5000 == 0) throw std::runtime_error("the menu reads keys without waiting");
}

TEST_F(MenuMouseTest, TheOtherButtonsAreReadOnceEach) {
  SetIdleHook(StopSpinning);
  const MenuRecord menu = ChoiceMenu();
  int16_t choice = 1;
  uint16_t result = 99;
  sys.MousePress(button::Right, 20, 6);
  sys.Pause(500);
  sys.MouseRelease(20, 6);
  sys.MousePress(button::Middle, 20, 7);
  sys.MouseRelease(20, 7);
  Enter();
  Run(menu, choice, result);
  EXPECT_EQ(result, MenuChosen);
  EXPECT_EQ(choice, 1);
  EXPECT_EQ(afterKeyChoices, (std::vector<int16_t>(4, 1)));
}

TEST_F(MenuMouseTest, ClicksAreIgnoredWhileThePointerIsHidden) {
  ShowMouse(false);
  const MenuRecord menu = ChoiceMenu();
  int16_t choice = 1;
  uint16_t result = 99;
  Click(20, 6);
  Click(20, 6);
  Enter();
  Run(menu, choice, result);
  EXPECT_EQ(choice, 1);
  EXPECT_EQ(result, MenuChosen);
  // Each click was read once, the held button not again.
  EXPECT_EQ(afterKeyChoices, (std::vector<int16_t>(4, 1)));
}

}  // namespace
}  // namespace tamsel
