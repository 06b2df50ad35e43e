#include "windows/message_box.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "keyboard/keys.h"
#include "keyboard/mouse.h"
#include "screen/scheme.h"
#include "support/library.h"
#include "system/scan_codes.h"
#include "system/utilities.h"
#include "windows/item_lists.h"
#include "windows/window_stack.h"

namespace tamsel {
namespace {

// Scheme entries with distinct values, so that every colour of a box shows
// which role drew it.
constexpr uint8_t FrameAttr = 0x71;       // 15
constexpr uint8_t FrameEdgeAttr = 0x7F;   // 16
constexpr uint8_t TitleAttr = 0x7E;       // 17
constexpr uint8_t TextAttr = 0x70;        // 19
constexpr uint8_t HighlightAttr = 0x74;   // 20
constexpr uint8_t ButtonAttr = 0x30;      // 26
constexpr uint8_t ButtonHotAttr = 0x34;   // 27
constexpr uint8_t FocusAttr = 0x1F;       // 28
constexpr uint8_t FocusHotAttr = 0x1E;    // 29

const char* const WarningText = "^This disk contains files.|^~Overwrite~?";

class MessageBoxTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    Colour();
    // The frame style that the duplicator gives its boxes.
    DialogFrameStyle = box::SingleAlt;
    sys.OnWait([this] {
      if (steps_.empty()) return;
      auto step = std::move(steps_.front());
      steps_.pop_front();
      step();
    });
  }

  void Colour() {
    ColourScheme[scheme::DialogFrame] = FrameAttr;
    ColourScheme[scheme::DialogFrameEdge] = FrameEdgeAttr;
    ColourScheme[scheme::DialogTitle] = TitleAttr;
    ColourScheme[scheme::DialogText] = TextAttr;
    ColourScheme[scheme::DialogHighlight] = HighlightAttr;
    ColourScheme[scheme::Button] = ButtonAttr;
    ColourScheme[scheme::ButtonHotKey] = ButtonHotAttr;
    ColourScheme[scheme::FocusedButton] = FocusAttr;
    ColourScheme[scheme::FocusedHotKey] = FocusHotAttr;
  }

  void UseMouse() {
    sys.InstallMouse(2);
    Restart();
    Colour();
    DialogFrameStyle = box::SingleAlt;
  }

  // Runs when the box waits with nothing scripted: looks at the screen and
  // scripts what the user does next.
  void Then(std::function<void()> step) { steps_.push_back(std::move(step)); }

  void Enter() { sys.Key(13, scan::Enter); }
  void Esc() { sys.Key(27, scan::Esc); }
  void Tab() { sys.Key(9, scan::Tab); }
  void ShiftTab() { sys.ExtendedKey(scan::Tab, shift::LeftShift); }
  void Alt(uint8_t scan) { sys.ExtendedKey(scan, shift::Alt); }

  void FillBackground() { sys.FillScreen('.', 0x07); }

  std::deque<std::function<void()>> steps_;
};

// ---------------- The Yes/No question ----------------

TEST_F(MessageBoxTest, AskYesNoLaysOutTheWarning) {
  FillBackground();
  const std::vector<uint8_t> before = sys.VideoCells();
  bool looked = false;
  Then([&] {
    looked = true;
    // The frame spans columns 24 to 58 and rows 10 to 17.
    EXPECT_NE(sys.CharAt(24, 10), '.');
    EXPECT_NE(sys.CharAt(58, 17), '.');
    EXPECT_EQ(sys.CharAt(23, 10), '.');
    EXPECT_EQ(sys.CharAt(59, 10), '.');
    EXPECT_EQ(sys.CharAt(24, 9), '.');
    EXPECT_EQ(sys.AttrAt(59, 11), 0x07);  // the shadow, in the shadow attribute
    // The title, centred on the top frame row.
    EXPECT_EQ(sys.TextAt(38, 10, 7), "Warning");
    EXPECT_EQ(sys.AttrAt(38, 10), TitleAttr);
    // Both lines centred over the inner width of 31 columns from column 26.
    EXPECT_EQ(sys.TextAt(28, 12, 27), " This disk contains files. ");
    EXPECT_EQ(sys.AttrAt(29, 12), TextAttr);
    EXPECT_EQ(sys.TextAt(35, 13, 12), " Overwrite? ");
    EXPECT_EQ(sys.AttrAt(36, 13), HighlightAttr);
    EXPECT_EQ(sys.AttrAt(45, 13), TextAttr);
    // Yes on columns 30 to 38 and No on 43 to 50 of row 15; Yes is focused.
    EXPECT_EQ(sys.TextAt(30, 15, 9), "   Yes   ");
    EXPECT_EQ(sys.TextAt(43, 15, 8), "   No   ");
    EXPECT_EQ(sys.AttrAt(30, 15), FocusAttr);
    EXPECT_EQ(sys.AttrAt(33, 15), FocusHotAttr);
    EXPECT_EQ(sys.AttrAt(43, 15), ButtonAttr);
    EXPECT_EQ(sys.AttrAt(46, 15), ButtonHotAttr);
    EXPECT_EQ(sys.AttrAt(29, 15), TextAttr);
    EXPECT_EQ(sys.CursorColumn(), 34);  // the middle of the focused face
    EXPECT_EQ(sys.CursorRow(), 15);
    EXPECT_EQ(MemoryReserve, 0);
    Enter();
  });
  EXPECT_EQ(AskYesNo("Warning", WarningText), 1);
  EXPECT_TRUE(looked);
  EXPECT_EQ(sys.VideoCells(), before);
  EXPECT_EQ(MemoryReserve, DefaultMemoryReserve);
  EXPECT_EQ(WindowList, nullptr);
}

TEST_F(MessageBoxTest, TheFrameTakesTheBoxColoursInEitherStyle) {
  // The warning's box spans columns 24 to 58: a single-line frame lies on
  // the outer columns; the three-dimensional one keeps them filled and draws
  // its dark right line one column inside.
  struct Case {
    BoxStyle style;
    uint8_t left, rightLine;
  };
  for (const Case& c : std::vector<Case>{{4, FrameAttr, FrameAttr}, {7, FrameAttr, FrameEdgeAttr}}) {
    SCOPED_TRACE(int{c.style});
    DialogFrameStyle = c.style;
    Then([&] {
      EXPECT_EQ(sys.AttrAt(24, 12), c.left);
      EXPECT_EQ(sys.AttrAt(c.style == box::SingleAlt ? 58 : 57, 12), c.rightLine);
      EXPECT_EQ(sys.AttrAt(30, 11), TextAttr);  // the interior
      Enter();
    });
    EXPECT_EQ(AskYesNo("Warning", WarningText), 1);
  }
}

TEST_F(MessageBoxTest, AskYesNoAnswersEnterEscAndTheAltKeysOnly) {
  struct Case {
    const char* name;
    std::function<void()> keys;
    uint8_t expected;
  };
  const std::vector<Case> cases = {
      {"Enter", [this] { Enter(); }, 1},
      {"Esc", [this] { Esc(); }, 2},
      {"AltY", [this] { Alt(scan::Y); }, 1},
      {"AltN", [this] { Alt(scan::N); }, 2},
      {"PlainN then Enter", [this] {
         sys.Type("Nn");
         Enter();
       }, 1},
      {"PlainY then Tab Enter", [this] {
         sys.Type("Yy");
         Tab();
         Enter();
       }, 2},
  };
  for (const Case& c : cases) {
    c.keys();
    EXPECT_EQ(AskYesNo("Warning", WarningText), c.expected) << c.name;
    EXPECT_TRUE(sys.ScriptDone()) << c.name;
    EXPECT_EQ(WindowList, nullptr) << c.name;
  }
}

// ---------------- Hot keys, focus and default ----------------

TEST_F(MessageBoxTest, PlainLetterHotKeysMatchEitherCase) {
  struct Case {
    const char* typed;
    uint8_t expected;
  };
  for (const Case& c : std::vector<Case>{{"a", 1}, {"A", 1}, {"r", 2}, {"R", 2}, {"x?r", 2}}) {
    sys.Type(c.typed);
    EXPECT_EQ(MessageBox("Error", "^Disk is write-protected.", "  ~A~bort  ", "  ~R~etry  ", "",
                         'A', 'R', 0, 1, 0),
              c.expected)
        << c.typed;
  }
  // Esc does not answer a MessageBox.
  Esc();
  sys.Type("r");
  EXPECT_EQ(MessageBox("", "x", "  ~A~bort  ", "  ~R~etry  ", "", 'A', 'R', 0, 1, 0), 2);
  EXPECT_TRUE(sys.ScriptDone());
}

TEST_F(MessageBoxTest, TabAndArrowsWrapAroundThreeButtons) {
  struct Case {
    const char* name;
    std::function<void()> keys;
    uint8_t expected;
  };
  const std::vector<Case> cases = {
      {"Tab thrice", [this] { Tab(); Tab(); Tab(); }, 1},
      {"Tab twice", [this] { Tab(); Tab(); }, 3},
      {"ShiftTab", [this] { ShiftTab(); }, 3},
      {"Left", [this] { sys.ExtendedKey(scan::Left); }, 3},
      {"Up Up", [this] { sys.ExtendedKey(scan::Up); sys.ExtendedKey(scan::Up); }, 2},
      {"Right", [this] { sys.ExtendedKey(scan::Right); }, 2},
      {"Down Down Down", [this] {
         for (int i = 0; i < 3; ++i) sys.ExtendedKey(scan::Down);
       }, 1},
  };
  for (const Case& c : cases) {
    c.keys();
    Enter();
    EXPECT_EQ(MessageBox("", "Three", " One ", " Two ", " Three ", 0, 0, 0, 1, 0), c.expected)
        << c.name;
  }
}

TEST_F(MessageBoxTest, FocusMovesWithTabAndShowsOnlyWithSeveralButtons) {
  Then([&] {
    // Three buttons of 5, 5 and 7 columns: T = 27, W = 27, box 36 wide
    // from column 23; One on columns 27 to 31, Two on 36 to 40 of row 14.
    EXPECT_EQ(sys.AttrAt(27, 14), FocusAttr);
    EXPECT_EQ(sys.AttrAt(36, 14), ButtonAttr);
    Tab();
  });
  Then([&] {
    EXPECT_EQ(sys.AttrAt(27, 14), ButtonAttr);
    EXPECT_EQ(sys.AttrAt(36, 14), FocusAttr);
    Esc();
    Enter();
  });
  EXPECT_EQ(MessageBox("", "Three", " One ", " Two ", " Three ", 0, 0, 0, 1, 0), 2);

  // One button: drawn unfocused, and Tab, arrows and Shift-Tab change nothing.
  std::vector<uint8_t> first;
  Then([&] {
    first = sys.VideoCells();
    EXPECT_EQ(sys.TextAt(37, 14, 8), "   OK   ");
    EXPECT_EQ(sys.AttrAt(37, 14), ButtonAttr);
    EXPECT_EQ(sys.AttrAt(40, 14), ButtonHotAttr);
    Tab();
    ShiftTab();
    sys.ExtendedKey(scan::Right);
    sys.ExtendedKey(scan::Up);
  });
  Then([&] {
    EXPECT_EQ(sys.VideoCells(), first);
    Enter();
  });
  MessageBoxOk("", "Ready");
  EXPECT_TRUE(sys.ScriptDone());
}

TEST_F(MessageBoxTest, MessageBoxOkClosesOnEnterEscAndAltO) {
  for (int way = 0; way < 3; ++way) {
    if (way == 0) Enter();
    if (way == 1) Esc();
    if (way == 2) Alt(scan::O);
    MessageBoxOk("Note", "Done");
    EXPECT_TRUE(sys.ScriptDone()) << way;
    EXPECT_EQ(WindowList, nullptr) << way;
  }
}

TEST_F(MessageBoxTest, ADefaultButtonOutOfRangeStartsOnTheFirst) {
  struct Case {
    int16_t defaultButton;
    const char* third;
    uint8_t expected;
  };
  const std::vector<Case> cases = {{0, "", 1}, {-1, "", 1}, {3, "", 1}, {2, "", 2},
                                   {3, " C ", 3}, {4, " C ", 1}};
  for (const Case& c : cases) {
    Enter();
    EXPECT_EQ(MessageBox("", "x", " A ", " B ", c.third, 0, 0, 0, c.defaultButton, 0), c.expected)
        << c.defaultButton << c.third;
  }
}

TEST_F(MessageBoxTest, AThirdCaptionWithoutASecondIsIgnored) {
  Then([&] {
    // Only the first button stands, centred as if alone: the bar is 5 wide,
    // the box 14 (W = 5) from column 34, the face at inner columns 4 to 8.
    EXPECT_EQ(sys.TextAt(38, 14, 5), " One ");
    EXPECT_EQ(sys.RowText(14).find("Three"), std::string::npos);
    Tab();
    Enter();
  });
  EXPECT_EQ(MessageBox("", "x", " One ", "", "Three", 0, 0, 84, 1, 0), 1);
}

TEST_F(MessageBoxTest, ACaptionIsCutToItsFirstTwentyCharacters) {
  Then([&] {
    // "~A~" and 17 letters remain: 18 visible columns, so W = 18 and the box
    // spans columns 28 to 54, the face columns 32 to 49 of row 14.
    EXPECT_EQ(sys.CharAt(28, 10), 0xDA);
    EXPECT_EQ(sys.CharAt(54, 10), 0xBF);
    EXPECT_EQ(sys.TextAt(32, 14, 18), "Abcdefghijklmnopqr");
    EXPECT_NE(sys.CharAt(50, 14), 's');
    EXPECT_EQ(sys.AttrAt(32, 14), ButtonHotAttr);
    Enter();
  });
  EXPECT_EQ(MessageBox("", "x", "~A~bcdefghijklmnopqrstuvwxyz", "", "", 65, 0, 0, 1, 0), 1);
}

// ---------------- Sizing ----------------

TEST_F(MessageBoxTest, ALongTextShowsOnlyTheLinesThatFit) {
  std::string text;
  for (int i = 1; i <= 22; ++i) {
    if (i > 1) text += '|';
    text += "Line " + std::to_string(i);
  }
  Then([&] {
    // L = 19: the box fills rows 1 to 25 from column 33; lines on rows 3 to 21.
    EXPECT_EQ(sys.TextAt(37, 3, 6), "Line 1");
    EXPECT_EQ(sys.TextAt(37, 21, 7), "Line 19");
    EXPECT_EQ(sys.RowText(22).find("Line"), std::string::npos);
    EXPECT_EQ(sys.CharAt(40, 25), 0xC4);  // bottom frame row
    EXPECT_EQ(sys.TextAt(37, 23, 8), "   OK   ");
    Enter();
  });
  MessageBoxOk("", text);
}

TEST_F(MessageBoxTest, AWideLineGivesABoxOfTheWholeScreenWidth) {
  const std::string line(75, 'w');
  // W = 71: the box spans all 80 columns. From inner column 4 the line just
  // fits the inner rectangle of style 4 (columns 2 to 79) and is clipped at
  // the right edge of style 7's (columns 3 to 78).
  struct Case {
    BoxStyle style;
    int first, shown;
  };
  FillBackground();
  for (const Case& c : std::vector<Case>{{4, 5, 75}, {7, 6, 73}}) {
    DialogFrameStyle = c.style;
    Then([&] {
      EXPECT_NE(sys.CharAt(1, 10), '.');
      EXPECT_NE(sys.CharAt(80, 10), '.');
      EXPECT_EQ(sys.CharAt(1, 9), '.');
      EXPECT_EQ(sys.TextAt(c.first, 12, c.shown), std::string(static_cast<size_t>(c.shown), 'w'));
      EXPECT_NE(sys.CharAt(c.first + c.shown, 12), 'w');
      EXPECT_NE(sys.CharAt(c.first - 1, 12), 'w');
      Enter();
    });
    MessageBoxOk("", line);
  }
}

TEST_F(MessageBoxTest, ATitleWiderThanEverythingElseIsCutInTheFrame) {
  const std::string title = "A rather long title text";  // 24 characters
  Then([&] {
    // W = 24, box 33 wide from column 25; the frame shows 21 characters and "..".
    const std::string shown = title.substr(0, 21) + "..";
    EXPECT_EQ(sys.TextAt(30, 10, 23), shown);
    Enter();
  });
  MessageBoxOk(title, "x");
}

// ---------------- Time-out ----------------

TEST_F(MessageBoxTest, TheTimeOutEndsTheBoxOnlyBeforeTheFirstKey) {
  // A key that means nothing, then a long silence: the box stays open.
  sys.Pause(300);
  sys.Type("x");
  sys.Pause(5000);
  sys.Type("\r");
  EXPECT_EQ(MessageBox("", "x", " A ", " B ", "", 0, 0, 0, 2, 1000), 2);

  sys.Pause(5000);
  const uint64_t start = sys.Milliseconds();
  EXPECT_EQ(MessageBox("", "x", " A ", " B ", "", 0, 0, 0, 1, 1000), 0);
  EXPECT_EQ(WindowList, nullptr);
  EXPECT_LT(sys.Milliseconds() - start, 1200u);
}

// Handles F1 itself, as the duplicator's help key does, so the box sees 0.
void SwallowF1(KeyCode& key, uint8_t& /*column*/, uint8_t& /*row*/) {
  if (key == KeyF1) key = 0;
}

TEST_F(MessageBoxTest, AKeyTheHookHandlesIsAKeyAndNotATimeOut) {
  SetKeyHook(SwallowF1);
  sys.Pause(300);
  sys.ExtendedKey(scan::F1);
  sys.Pause(5000);
  Enter();
  EXPECT_EQ(MessageBox("", "x", " A ", " B ", "", 0, 0, 0, 2, 1000), 2);
  EXPECT_TRUE(sys.ScriptDone());
  SetKeyHook(NoKeyHook);
}

int idlePasses = 0;
void CountIdlePass() { ++idlePasses; }

TEST_F(MessageBoxTest, ANegativeTimeOutWaitsLikeNone) {
  // Two seconds before the key: a box that waits between its reads of the
  // keyboard makes a pass every 10 ms or so, one that spins makes one for
  // every poll of the keyboard.
  idlePasses = 0;
  SetIdleHook(CountIdlePass);
  sys.Pause(2000);
  sys.Type("\r");
  const uint64_t start = sys.Milliseconds();
  EXPECT_EQ(MessageBox("", "x", " A ", " B ", "", 0, 0, 0, 2, -1), 2);
  EXPECT_GE(sys.Milliseconds() - start, 2000u);
  EXPECT_LE(idlePasses, 400) << "the box reads keys without waiting";
  EXPECT_EQ(WindowList, nullptr);
}

// ---------------- No window ----------------

TEST_F(MessageBoxTest, ABoxWithoutMemoryForItsWindowAnswersAtOnce) {
  FillBackground();
  const std::vector<uint8_t> before = sys.VideoCells();
  sys.SetFreeMemory(100);
  EXPECT_EQ(AskYesNo("Warning", WarningText), 2);
  EXPECT_EQ(MessageBox("", "x", " A ", " B ", "", 65, 66, 0, 2, 0), 1);
  MessageBoxOk("", "x");
  EXPECT_EQ(sys.VideoCells(), before);
  EXPECT_EQ(MemoryReserve, DefaultMemoryReserve);
}

// ---------------- Lines ----------------

TEST_F(MessageBoxTest, LinesAreCentredOrStartOnTheFourthColumn) {
  Then([&] {
    // W = 12 ("Left aligned"), box 21 wide from column 31, rows 9 to 17.
    EXPECT_EQ(sys.TextAt(35, 11, 12), "Left aligned");
    EXPECT_EQ(sys.AttrAt(35, 11), TextAttr);
    EXPECT_EQ(sys.TextAt(38, 12, 6), "centre");
    EXPECT_EQ(sys.TextAt(35, 13, 4), "High");
    EXPECT_EQ(sys.AttrAt(35, 13), HighlightAttr);
    EXPECT_EQ(sys.AttrAt(39, 13), TextAttr);
    Enter();
  });
  MessageBoxOk("", "Left aligned|^centre|~High~ low");
}

TEST_F(MessageBoxTest, AnItemListGivesTheLines) {
  const std::string first = "First item";
  const std::string second = "^Second";
  ListItem two{nullptr, 0, &second};
  ListItem one{&two, 0, &first};
  ItemList list;
  list.count = 2;
  list.first = &one;
  Then([&] {
    // W = 10, box 19 wide from column 32; the second item is centred.
    EXPECT_EQ(sys.TextAt(36, 12, 10), "First item");
    EXPECT_EQ(sys.TextAt(38, 13, 6), "Second");
    Enter();
  });
  EXPECT_EQ(RunMessageBox(false, &list, "", "", "", "", "", 0, 0, 0, 1, 0, 0), 1);
}

// ---------------- Mouse ----------------

TEST_F(MessageBoxTest, ClickingAButtonChoosesIt) {
  UseMouse();
  sys.MousePress(button::Left, 45, 15);
  sys.MouseRelease(45, 15);
  EXPECT_EQ(AskYesNo("Warning", WarningText), 2);
  EXPECT_TRUE(MouseVisible);  // the box showed the pointer and leaves it shown

  // Released one column beyond the face, where the pressed form reaches.
  sys.MousePress(button::Left, 31, 15);
  sys.MouseRelease(39, 15);
  EXPECT_EQ(AskYesNo("Warning", WarningText), 1);
}

TEST_F(MessageBoxTest, APressReleasedOffTheButtonLeavesTheBoxOpen) {
  UseMouse();
  sys.MousePress(button::Left, 44, 15);
  Then([&] {
    // Held on No: drawn pressed, one column to the right, in the focus colours.
    EXPECT_EQ(sys.TextAt(44, 15, 8), "   No   ");
    EXPECT_EQ(sys.AttrAt(44, 15), FocusAttr);
    sys.MouseMoveTo(44, 17);
  });
  Then([&] {
    // Off the button: raised again.
    EXPECT_EQ(sys.TextAt(43, 15, 8), "   No   ");
    sys.MouseRelease(44, 17);
  });
  Then([&] {
    // The box still waits, with No current and focused, Yes unfocused.
    EXPECT_EQ(sys.AttrAt(43, 15), FocusAttr);
    EXPECT_EQ(sys.AttrAt(30, 15), ButtonAttr);
    EXPECT_NE(WindowList, nullptr);
    Enter();
  });
  EXPECT_EQ(AskYesNo("Warning", WarningText), 2);
}

TEST_F(MessageBoxTest, AClickBesideTheButtonsDoesNothing) {
  UseMouse();
  sys.MousePress(button::Left, 40, 15);  // between Yes and No
  sys.MouseRelease(40, 15);
  sys.MousePress(button::Left, 35, 12);  // on the text
  sys.MouseRelease(35, 12);
  // Not the left button: held for a while, it is ignored until released.
  sys.MousePress(button::Right, 45, 15);
  sys.Pause(200);
  sys.MouseRelease(45, 15);
  Enter();
  EXPECT_EQ(AskYesNo("Warning", WarningText), 1);
}

// ---------------- Re-entry ----------------

uint8_t innerResult = 0;
void OpenBoxOnF1(KeyCode& key, uint8_t& /*column*/, uint8_t& /*row*/) {
  if (key != KeyF1) return;
  SetKeyHook(NoKeyHook);
  innerResult = AskYesNo("Quit", "^Exit to Main Menu?");
  SetKeyHook(OpenBoxOnF1);
  key = 0;
}

TEST_F(MessageBoxTest, AKeyHookMayOpenABoxWhileAnotherWaits) {
  FillBackground();
  const std::vector<uint8_t> before = sys.VideoCells();
  innerResult = 0;
  SetKeyHook(OpenBoxOnF1);
  std::vector<uint8_t> outerShown;
  Then([&] {
    outerShown = sys.VideoCells();
    sys.ExtendedKey(scan::F1);
  });
  Then([&] {
    // The inner box stands in front of the outer one.
    EXPECT_NE(sys.RowText(12).find("Exit to Main Menu?"), std::string::npos);
    EXPECT_EQ(sys.RowText(12).find("This disk"), std::string::npos);
    EXPECT_NE(sys.RowText(14).find("Yes"), std::string::npos);
    Alt(scan::N);
  });
  Then([&] {
    // The outer box is shown as it was and goes on waiting.
    EXPECT_EQ(sys.VideoCells(), outerShown);
    Tab();
    Enter();
  });
  EXPECT_EQ(AskYesNo("Warning", WarningText), 2);
  EXPECT_EQ(innerResult, 2);
  EXPECT_EQ(sys.VideoCells(), before);
  EXPECT_EQ(WindowList, nullptr);
  SetKeyHook(NoKeyHook);
}

}  // namespace
}  // namespace tamsel
