#include "menus/menus.h"

#include "keyboard/mouse.h"
#include "menus/menu_layout.h"
#include "screen/cursor.h"
#include "screen/scheme.h"
#include "screen/view.h"
#include "system/detection.h"
#include "text/strings.h"
#include "windows/popups.h"

namespace tamsel {

std::string LeftBarMarker = " ";
std::string RightBarMarker = " ";

namespace {

constexpr char RightTriangle = '\x10';
constexpr char LeftTriangle = '\x11';
constexpr KeyCode KeyDigit0 = '0';
constexpr KeyCode KeyDigit1 = '1';
constexpr KeyCode KeyDigit9 = '9';
// Bounds the stepping of the movement keys: every sequence of steps reaches a
// selectable item or the old one well within this many moves.
constexpr int StepLimit = 4 * MenuItemLimit + 8;

// The state of one run: the prepared copy, the caller's choice and the code
// slot that the callbacks see.
class MenuLoop {
 public:
  MenuLoop(PreparedMenu& prepared, int16_t& choice, uint16_t& result)
      : p_(prepared), menu_(prepared.menu), choice_(choice), result_(result) {}

  // Returns true when the callback ended the menu.
  bool CallAfterKey() {
    uint16_t slot = 0;
    menu_.AfterKey(choice_, slot);
    if (slot == 0) return false;
    result_ = slot;
    return true;
  }

  void Run() {
    uint8_t column = 0, row = 0, start = 0, end = 0;
    GetCursor(column, row, start, end);
    HideCursor();
    bool finished = false;
    while (!finished) {
      old_ = choice_;
      GetKey();
      KeyCode key = LastKey;
      uint16_t slot = 0;
      menu_.KeyFilter(key, choice_, slot);
      finished = Act(key, slot);
      if (CallAfterKey()) finished = true;
    }
    SetCursorShape(start, end);
  }

 private:
  bool Finish(uint16_t result) {
    result_ = result;
    return true;
  }

  void MoveBar(int n) {
    if (n == choice_) return;
    DrawItem(p_, choice_, false);
    choice_ = static_cast<int16_t>(n);
    DrawItem(p_, choice_, true);
  }

  // Chooses item n when it exists and can be chosen.
  bool ChooseIfSelectable(int n) {
    if (!ItemSelectable(p_, n)) return false;
    MoveBar(n);
    return Finish(MenuChosen);
  }

  // Repeats a move until it reaches a selectable item or the old one; with
  // no other selectable item the bar comes back to where it was.
  template <typename Move>
  void Step(Move move) {
    if (menu_.ItemCount < 1) return;
    DrawItem(p_, choice_, false);
    int n = choice_;
    for (int moves = 0; moves < StepLimit; ++moves) {
      n = move(n);
      if (ItemSelectable(p_, n) || n == old_) break;
    }
    if (!ItemSelectable(p_, n)) n = old_;
    choice_ = static_cast<int16_t>(n);
    DrawItem(p_, choice_, true);
  }

  int Next(int n) const { return n + 1 > menu_.ItemCount ? 1 : n + 1; }
  int Previous(int n) const { return n - 1 < 1 ? menu_.ItemCount : n - 1; }

  int Down(int n) const {
    const int picks = menu_.PicksPerLine;
    const int moved = n + picks;
    return moved > menu_.ItemCount ? moved % picks + 1 : moved;
  }

  int Up(int n) const {
    const int picks = menu_.PicksPerLine;
    const int count = menu_.ItemCount;
    // A single row shorter than the columns: up goes to the item on the
    // left, the leftmost wrapping to the rightmost.
    if (count / picks == 0) return Previous(n);
    const int moved = n - picks;
    if (moved >= 1) return moved;
    int wrapped = n + picks * (count / picks) - picks - 1;
    if (wrapped + picks <= count) wrapped += picks;
    return wrapped;
  }

  void Home() {
    for (int n = 1; n <= menu_.ItemCount && n != old_; ++n) {
      if (ItemSelectable(p_, n)) {
        MoveBar(n);
        return;
      }
    }
  }

  void End() {
    for (int n = menu_.ItemCount; n >= 1 && n != old_; --n) {
      if (ItemSelectable(p_, n)) {
        MoveBar(n);
        return;
      }
    }
  }

  bool Letter(KeyCode key) {
    const char upper = UpperChar(static_cast<char>(key));
    if (menu_.Numbering == numbering::Letters) {
      const size_t position = UpperAlphabet.find(upper);
      if (position == std::string::npos) return false;
      return ChooseIfSelectable(static_cast<int>(position) + 1);
    }
    if (menu_.Numbering == numbering::FirstCapital && menu_.ItemCount > 0) {
      int n = choice_ >= 1 && choice_ <= menu_.ItemCount ? choice_ : 1;
      for (int looked = 0; looked < menu_.ItemCount; ++looked, n = Next(n)) {
        if (ItemSelectable(p_, n) &&
            FirstCapital(menu_.Items[static_cast<size_t>(n - 1)]) == upper) {
          return ChooseIfSelectable(n);
        }
      }
    }
    return false;
  }

  void Click() {
    const int n = ItemAtCell(p_, LastKeyColumn, LastKeyRow);
    if (n != 0 && n != choice_) MoveBar(n);
    WaitMouseRelease();
  }

  bool DoubleClick() {
    const int n = ItemAtCell(p_, LastKeyColumn, LastKeyRow);
    bool finished = false;
    if (n != 0) {
      MoveBar(n);
      finished = Finish(MenuChosen);
    }
    WaitMouseRelease();
    return finished;
  }

  static bool IsLetter(KeyCode key) {
    return (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z');
  }

  // Acts on one key; true when the menu ends.
  bool Act(KeyCode key, uint16_t slot) {
    switch (key) {
      case 0:
        return Finish(slot);
      case KeyEnter:
        return Finish(MenuChosen);
      case KeyEsc:
        if (menu_.EscCancels) return Finish(MenuEscaped);
        if (menu_.ItemCount >= 1) MoveBar(menu_.ItemCount);
        return false;
      case KeyRight:
      case KeySpace:
        Step([this](int n) { return Next(n); });
        return false;
      case KeyLeft:
        Step([this](int n) { return Previous(n); });
        return false;
      case KeyDown:
        Step([this](int n) { return Down(n); });
        return false;
      case KeyUp:
        Step([this](int n) { return Up(n); });
        return false;
      case KeyHome:
        Home();
        return false;
      case KeyEnd:
        End();
        return false;
      // With the pointer hidden a click picks nothing, but the button is
      // still waited for: a held button repeats its code on every read.
      case MouseLeftKey:
        if (MouseVisible) {
          Click();
        } else {
          WaitMouseRelease();
        }
        return false;
      case MouseLeftDouble:
        if (MouseVisible) return DoubleClick();
        WaitMouseRelease();
        return false;
      default:
        break;
    }
    if (key >= KeyF1 && key <= KeyF10) {
      return menu_.Numbering == numbering::FunctionKeys && ChooseIfSelectable(key - KeyF1 + 1);
    }
    if (key >= KeyDigit1 && key <= KeyDigit9) {
      return (menu_.Numbering == numbering::Digits ||
              menu_.Numbering == numbering::FunctionKeys) &&
             ChooseIfSelectable(key - KeyDigit0);
    }
    if (IsLetter(key)) return Letter(key);
    // The right and middle buttons mean nothing here, but a held button
    // repeats its code on every read: wait for its release instead of
    // reading it again and again.
    if (IsMouseKey(key)) WaitMouseRelease();
    return false;
  }

  PreparedMenu& p_;
  MenuRecord& menu_;
  int16_t& choice_;
  uint16_t& result_;
  int old_ = 0;
};

}  // namespace

void NoMenuKeyFilter(KeyCode& /*key*/, int16_t /*choice*/, uint16_t& /*code*/) {}
void NoMenuAfterKey(int16_t /*choice*/, uint16_t& /*code*/) {}

void MenusInit() {
  const bool colour = IsColour();
  LeftBarMarker = colour ? " " : std::string(1, RightTriangle);
  RightBarMarker = colour ? " " : std::string(1, LeftTriangle);
}

void ResetMenu(MenuRecord& menu) {
  menu.Title.clear();
  menu.Subtitle.clear();
  menu.Items[0].clear();
  menu.ItemCount = 0;
  menu.PicksPerLine = 1;
  menu.Numbering = numbering::Digits;
  menu.Left = 0;
  menu.Top = 0;
  menu.FrameStyle = menu_frame::HalfBlock;
  menu.HotBarColour = ColourScheme[scheme::MenuHotBar];
  menu.BarColour = ColourScheme[scheme::MenuBar];
  menu.HotColour = ColourScheme[scheme::MenuHot];
  menu.TextColour = ColourScheme[scheme::MenuText];
  menu.FrameColour = ColourScheme[scheme::MenuFrame];
  menu.Margin = 5;
  menu.EscCancels = true;
  menu.KeyFilter = NoMenuKeyFilter;
  menu.AfterKey = NoMenuAfterKey;
}

void RunMenu(MenuRecord menu, bool inWindow, int16_t& choice, uint16_t& result) {
  PreparedMenu prepared = PrepareMenu(menu);
  if (prepared.menu.KeyFilter == nullptr) prepared.menu.KeyFilter = NoMenuKeyFilter;
  if (prepared.menu.AfterKey == nullptr) prepared.menu.AfterKey = NoMenuAfterKey;
  if (choice < 1 || choice > prepared.menu.ItemCount) choice = 1;
  result = MenuChosen;

  // A menu in a popup box is in the view's sight through the box; one drawn
  // straight onto the screen asks for the status row itself while it runs
  // there.
  const bool claimsStatusRow = !inWindow && prepared.bottom >= ScreenRows;
  if (claimsStatusRow) ClaimStatusRow(status_claim::Menu, true);
  DrawMenu(prepared, inWindow, choice);
  MenuLoop loop(prepared, choice, result);
  if (!loop.CallAfterKey()) loop.Run();
  if (inWindow) ClosePopup();
  if (claimsStatusRow) ClaimStatusRow(status_claim::Menu, false);
}

}  // namespace tamsel
