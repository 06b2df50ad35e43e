#include "menus/menu_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "menus/menus.h"
#include "screen/boxes.h"
#include "screen/scheme.h"
#include "screen/screen.h"
#include "support/library.h"
#include "text/strings.h"

namespace tamsel {
namespace {

constexpr uint8_t HotBar = 0x4E, Bar = 0x4F, Hot = 0x1E, Text = 0x1F, Frame = 0x1B;

class MenuLayoutTest : public LibraryTest {
 protected:
  // A reset record with distinct colours, so that every cell tells which
  // part of the menu drew it.
  static MenuRecord Menu(const std::vector<std::string>& items) {
    MenuRecord menu;
    ResetMenu(menu);
    for (size_t i = 0; i < items.size(); ++i) menu.Items[i] = items[i];
    menu.ItemCount = static_cast<int16_t>(items.size());
    menu.HotBarColour = HotBar;
    menu.BarColour = Bar;
    menu.HotColour = Hot;
    menu.TextColour = Text;
    menu.FrameColour = Frame;
    return menu;
  }

  // The application's choice menu after a copy.
  static MenuRecord ChoiceMenu() {
    MenuRecord menu = Menu({"Make (1) more copy", "Make new ~source~ disk", "Exit to Main Menu"});
    menu.Title = "Choice";
    menu.Numbering = numbering::Letters;
    menu.Left = 2;
    menu.Top = 2;
    menu.FrameStyle = box::SingleAlt;
    menu.EscCancels = false;
    return menu;
  }

  static std::string Item(const PreparedMenu& p, int n) {
    return p.menu.Items[static_cast<size_t>(n - 1)];
  }

  // The item without the padding added to fill its cell.
  static std::string Unpadded(const PreparedMenu& p, int n) { return StripChar('R', ' ', Item(p, n)); }

  std::string Row(int column, int row, int length) { return sys.TextAt(column, row, length); }
};

TEST_F(MenuLayoutTest, ResetGivesTheDefaultsAndKeepsLaterItems) {
  MenuRecord menu;
  menu.Title = "old";
  menu.Subtitle = "old";
  menu.Items[0] = "first";
  menu.Items[1] = "second";
  menu.ItemCount = 7;
  menu.PicksPerLine = 3;
  menu.Numbering = 4;
  menu.Left = menu.Top = 9;
  menu.FrameStyle = box::Single;
  menu.Margin = 1;
  menu.EscCancels = false;
  ResetMenu(menu);
  EXPECT_EQ(menu.Title, "");
  EXPECT_EQ(menu.Subtitle, "");
  EXPECT_EQ(menu.Items[0], "");
  EXPECT_EQ(menu.Items[1], "second");
  EXPECT_EQ(menu.ItemCount, 0);
  EXPECT_EQ(menu.PicksPerLine, 1);
  EXPECT_EQ(menu.Numbering, numbering::Digits);
  EXPECT_EQ(menu.Left, 0);
  EXPECT_EQ(menu.Top, 0);
  EXPECT_EQ(menu.FrameStyle, 5);
  EXPECT_EQ(menu.Margin, 5);
  EXPECT_TRUE(menu.EscCancels);
  EXPECT_EQ(menu.HotBarColour, ColourScheme[scheme::MenuHotBar]);
  EXPECT_EQ(menu.BarColour, ColourScheme[scheme::MenuBar]);
  EXPECT_EQ(menu.HotColour, ColourScheme[scheme::MenuHot]);
  EXPECT_EQ(menu.TextColour, ColourScheme[scheme::MenuText]);
  EXPECT_EQ(menu.FrameColour, ColourScheme[scheme::MenuFrame]);
  EXPECT_EQ(menu.KeyFilter, NoMenuKeyFilter);
  EXPECT_EQ(menu.AfterKey, NoMenuAfterKey);
}

TEST_F(MenuLayoutTest, ChoiceMenuIsPlacedAndDrawnAsTheApplicationExpects) {
  const MenuRecord record = ChoiceMenu();
  const PreparedMenu p = PrepareMenu(record);
  EXPECT_EQ(Item(p, 1), "~A~ Make (1) more copy  ");
  EXPECT_EQ(Item(p, 2), "~B~ Make new ~source~ disk");
  EXPECT_EQ(Item(p, 3), "~C~ Exit to Main Menu   ");
  EXPECT_EQ(p.itemWidth, 22);
  EXPECT_EQ(p.headLines, 2);
  EXPECT_EQ(p.menu.Left, 2);
  EXPECT_EQ(p.right, 37);
  EXPECT_EQ(p.menu.Top, 2);
  EXPECT_EQ(p.bottom, 9);
  // The caller's record is not touched.
  EXPECT_EQ(record.Items[0], "Make (1) more copy");

  DrawMenu(p, false, 3);
  // A single-line frame from column 2 to 37, rows 2 to 9.
  EXPECT_EQ(sys.CharAt(2, 2), 0xDA);
  EXPECT_EQ(sys.CharAt(37, 2), 0xBF);
  EXPECT_EQ(sys.CharAt(2, 9), 0xC0);
  EXPECT_EQ(sys.CharAt(37, 9), 0xD9);
  EXPECT_EQ(sys.AttrAt(2, 2), Frame);
  EXPECT_EQ(Row(17, 3, 6), "Choice");
  EXPECT_EQ(sys.AttrAt(17, 3), Hot);
  EXPECT_EQ(Row(3, 4, 34), std::string(34, ' '));
  EXPECT_EQ(Row(3, 8, 34), std::string(34, ' '));
  // Five columns of margin, the cell from column 8 to 31, then the margin.
  const std::string margin(6, ' ');
  EXPECT_EQ(Row(3, 5, 34), margin + "A Make (1) more copy  " + margin);
  EXPECT_EQ(Row(3, 6, 34), margin + "B Make new source disk" + margin);
  EXPECT_EQ(Row(3, 7, 34), margin + "C Exit to Main Menu   " + margin);

  // Plain items: the label and the marked word in the hot colour.
  EXPECT_EQ(sys.AttrAt(8, 5), Text);
  EXPECT_EQ(sys.AttrAt(9, 5), Hot);
  EXPECT_EQ(sys.AttrAt(10, 5), Text);
  EXPECT_EQ(sys.AttrAt(20, 6), Hot);  // "source"
  EXPECT_EQ(sys.AttrAt(19, 6), Text);
  // The bar on item 3 covers columns 8 to 31 and no more.
  EXPECT_EQ(sys.AttrAt(7, 7), Text);
  EXPECT_EQ(sys.AttrAt(8, 7), HotBar);
  EXPECT_EQ(sys.AttrAt(9, 7), HotBar);
  for (int column = 10; column <= 30; ++column) EXPECT_EQ(sys.AttrAt(column, 7), Bar) << column;
  EXPECT_EQ(sys.AttrAt(31, 7), HotBar);
  EXPECT_EQ(sys.AttrAt(32, 7), Text);
}

TEST_F(MenuLayoutTest, LabelsFollowTheNumberingAndItsFallbacks) {
  struct Case {
    const char* name;
    int count;
    uint8_t numbering;
    uint8_t expectedNumbering;
    std::string first;
    std::string last;
  };
  const Case cases[] = {
      {"digits", 3, numbering::Digits, numbering::Digits, "~1~ Item", "~3~ Item"},
      {"ten digits become function keys", 10, numbering::Digits, numbering::FunctionKeys,
       "~F1~  Item", "~F10~  Item"},
      {"nine function keys", 9, numbering::FunctionKeys, numbering::FunctionKeys, "~F1~ Item",
       "~F9~ Item"},
      {"eleven digits become letters", 11, numbering::Digits, numbering::Letters, "~A~ Item",
       "~K~ Item"},
      {"eleven function keys become letters", 11, numbering::FunctionKeys, numbering::Letters,
       "~A~ Item", "~K~ Item"},
      {"twenty-seven letters get none", 27, numbering::Letters, numbering::None, "Item", "Item"},
      {"first capitals add no label", 4, numbering::FirstCapital, numbering::FirstCapital, "Item",
       "Item"},
      {"unknown scheme", 4, 9, numbering::None, "Item", "Item"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuRecord menu = Menu(std::vector<std::string>(static_cast<size_t>(c.count), "Item"));
    menu.Numbering = c.numbering;
    const PreparedMenu p = PrepareMenu(menu);
    EXPECT_EQ(p.menu.Numbering, c.expectedNumbering);
    EXPECT_EQ(Unpadded(p, 1), c.first);
    EXPECT_EQ(Unpadded(p, c.count), c.last);
  }
}

TEST_F(MenuLayoutTest, DisabledAndEmptyItemsAreLabelledTheirOwnWay) {
  MenuRecord menu = Menu({"Go", "-Disabled", "", "-Exit"});
  menu.Numbering = numbering::Letters;
  PreparedMenu p = PrepareMenu(menu);
  EXPECT_EQ(Unpadded(p, 2), "-B Disabled");
  EXPECT_EQ(Item(p, 3), "");
  EXPECT_EQ(Unpadded(p, 4), "-D Exit");
  EXPECT_FALSE(ItemSelectable(p, 2));
  EXPECT_FALSE(ItemSelectable(p, 3));
  EXPECT_TRUE(ItemSelectable(p, 1));
  EXPECT_FALSE(ItemSelectable(p, 5));

  // A disabled item shows no highlighted letter.
  DrawMenu(p, false, 1);
  const int x = ItemColumn(p, 2);
  const int row = ItemRow(p, 2);
  EXPECT_EQ(Row(x, row, 11), "-B Disabled");
  for (int column = x - 1; column <= x + p.itemWidth; ++column) {
    EXPECT_EQ(sys.AttrAt(column, row), Text) << column;
  }

  menu.Numbering = numbering::Digits;
  p = PrepareMenu(menu);
  EXPECT_EQ(Unpadded(p, 4), "-4 Exit");

  // Ten items with function-key labels: two spaces in disabled items too.
  MenuRecord ten = Menu(std::vector<std::string>(10, "Item"));
  ten.Items[1] = "-Off";
  p = PrepareMenu(ten);
  EXPECT_EQ(Unpadded(p, 2), "-F2  Off");
}

TEST_F(MenuLayoutTest, LongTextsAreCutToTheirDeclaredLength) {
  MenuRecord menu = Menu({std::string(45, 'x')});
  menu.Title = std::string(50, 'T');
  menu.PicksPerLine = 1;
  const PreparedMenu p = PrepareMenu(menu);
  EXPECT_EQ(p.menu.Title.size(), 40u);
  // "~1~ " and the text, cut at 40 characters with the marks counted.
  EXPECT_EQ(Item(p, 1), "~1~ " + std::string(36, 'x'));
  EXPECT_EQ(p.itemWidth, 38);
}

TEST_F(MenuLayoutTest, ColumnsAreNarrowedOrDroppedToFitTheScreen) {
  // Style 4 with margins of 5 leaves 67 columns for the items.
  struct Case {
    int width;
    uint8_t picks;
    uint8_t expectedPicks;
    int expectedWidth;
  };
  const Case cases[] = {
      {20, 3, 3, 20},  // 3 x 21 fits
      {22, 3, 3, 21},  // 3 x 23 does not, 3 x 20 does: narrowed to 67 / 3 - 1
      {30, 3, 2, 30},  // neither fits: two columns of 31
      {38, 4, 1, 38},
      // Narrowing to room / columns - 1 would leave nothing of the items.
      {3, 40, 16, 3},
      {1, 90, 33, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    MenuRecord menu = Menu(std::vector<std::string>(4, std::string(static_cast<size_t>(c.width), 'w')));
    menu.Numbering = numbering::None;
    menu.FrameStyle = box::SingleAlt;
    menu.PicksPerLine = c.picks;
    const PreparedMenu p = PrepareMenu(menu);
    EXPECT_EQ(p.menu.PicksPerLine, c.expectedPicks);
    EXPECT_EQ(p.itemWidth, c.expectedWidth);
    EXPECT_EQ(Item(p, 1), std::string(static_cast<size_t>(c.expectedWidth), 'w'));
    EXPECT_GE(p.menu.Left, 1);
    EXPECT_LE(p.right, 80);
  }

  // Wide margins leave 17 columns: an item too wide even for one column is
  // cut to one column less than the room.
  MenuRecord wide = Menu({std::string(40, 'w')});
  wide.Numbering = numbering::None;
  wide.Margin = 30;
  wide.FrameStyle = box::SingleAlt;
  const PreparedMenu p = PrepareMenu(wide);
  EXPECT_EQ(p.menu.PicksPerLine, 1);
  EXPECT_EQ(p.itemWidth, 80 - 60 - 1 - 2 - 1);
}

TEST_F(MenuLayoutTest, ItemsFillRowsFromLeftToRight) {
  MenuRecord menu = Menu({"One", "Two", "Six"});
  menu.PicksPerLine = 2;
  menu.Numbering = numbering::None;
  menu.FrameStyle = box::Single;
  const PreparedMenu p = PrepareMenu(menu);
  EXPECT_EQ(p.itemWidth, 3);
  EXPECT_EQ(ItemRow(p, 1), ItemRow(p, 2));
  EXPECT_EQ(ItemRow(p, 3), ItemRow(p, 1) + 1);
  EXPECT_EQ(ItemColumn(p, 2), ItemColumn(p, 1) + 4);
  EXPECT_EQ(ItemColumn(p, 3), ItemColumn(p, 1));

  DrawMenu(p, false, 1);
  const int x = ItemColumn(p, 1);
  const int row = ItemRow(p, 1);
  EXPECT_EQ(Row(x, row, 7), "One Two");
  EXPECT_EQ(Row(x, row + 1, 7), "Six    ");
}

TEST_F(MenuLayoutTest, EachFrameStyleAddsItsRowsAndDrawsItsFrame) {
  struct Case {
    uint8_t style;
    int bottomFromTop;  // three items, no headings
    int firstItemRow;   // from the top row
    uint8_t corner;     // the character at the top-left corner
    bool bottomFrame;   // the bottom row is part of the frame
  };
  const Case cases[] = {
      {0, 2, 0, ' ', false},  {1, 4, 1, 0xDA, true}, {2, 4, 1, 0xC9, true},
      {3, 4, 1, ' ', false},  {4, 4, 1, 0xDA, true}, {5, 5, 2, 0xC4, false},
      {6, 4, 1, 0xDA, true},  {7, 4, 1, 0xC9, true}, {8, 4, 1, ' ', false},
      {9, 4, 1, 0xDA, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.style));
    sys.FillScreen('.', 0x30);
    MenuRecord menu = Menu({"Alpha", "Beta", "Gamma"});
    menu.FrameStyle = c.style;
    menu.Left = 10;
    menu.Top = 5;
    const PreparedMenu p = PrepareMenu(menu);
    EXPECT_EQ(p.bottom, 5 + c.bottomFromTop);
    EXPECT_EQ(ItemRow(p, 1), 5 + c.firstItemRow);
    DrawMenu(p, false, 1);
    EXPECT_EQ(sys.CharAt(10, 5), c.corner);
    EXPECT_EQ(sys.AttrAt(10, 5), c.style == menu_frame::None ? Text : Frame);
    EXPECT_EQ(Row(ItemColumn(p, 1), ItemRow(p, 1), 7), "1 Alpha");
    // The box is cleared to its bottom row and no further.
    EXPECT_EQ(sys.AttrAt(12, p.bottom), c.bottomFrame ? Frame : Text);
    EXPECT_EQ(sys.CharAt(12, p.bottom + 1), '.');
    // Styles 5 to 9 cast a shadow when they are drawn straight on.
    const bool shadowed = c.style >= 5;
    EXPECT_EQ(sys.AttrAt(p.right + 1, 7) == ShadowAttr, shadowed);
  }

  // Frame style 5: a half-block row on top and a line under the heading.
  sys.FillScreen('.', 0x07);
  MenuRecord menu = Menu({"Alpha"});
  menu.Title = "Head";
  menu.Left = 10;
  menu.Top = 5;
  const PreparedMenu p = PrepareMenu(menu);
  EXPECT_EQ(p.headLines, 3);
  DrawMenu(p, false, 1);
  EXPECT_EQ(Row(10, 5, 3), "\u2580\u2580\u2580");
  EXPECT_EQ(sys.CharAt(p.right, 5), 0xDF);
  EXPECT_EQ(sys.CharAt(10, 7), 0xC4);
  EXPECT_EQ(sys.CharAt(p.right, 7), 0xC4);
  EXPECT_EQ(ItemRow(p, 1), 9);  // under the line and a blank row
  EXPECT_EQ(Row(ItemColumn(p, 1), 9, 7), "1 Alpha");
}

TEST_F(MenuLayoutTest, HeadingsAreCentredOnTheirRows) {
  struct Case {
    uint8_t style;
    std::string title, subtitle;
    int titleRow, subtitleRow, headLines;
  };
  // With the half-block frame a heading row is added for the line under the
  // headings; a subtitle alone still takes the title's row, above that line.
  const Case cases[] = {
      {1, "Title", "", 1, 0, 2},
      {1, "", "Sub", 0, 1, 2},
      {1, "Title", "Sub", 1, 2, 3},
      {5, "Title", "", 1, 0, 3},
      {5, "", "Sub", 0, 1, 3},
      {5, "Title", "Sub", 1, 2, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.style) + " " + c.title + "/" + c.subtitle);
    sys.FillScreen('.', 0x07);
    MenuRecord menu = Menu({"Alpha"});
    menu.FrameStyle = c.style;
    menu.Left = 10;
    menu.Top = 5;
    menu.Title = c.title;
    menu.Subtitle = c.subtitle;
    const PreparedMenu p = PrepareMenu(menu);
    EXPECT_EQ(p.headLines, c.headLines);
    DrawMenu(p, false, 1);
    const int span = p.right - 10 + 1;
    if (c.titleRow > 0) {
      EXPECT_EQ(Row(10 + (span - 5) / 2, 5 + c.titleRow, 5), "Title");
    }
    if (c.subtitleRow > 0) {
      EXPECT_EQ(Row(10 + (span - 3) / 2, 5 + c.subtitleRow, 3), "Sub");
    }
    if (c.style == menu_frame::HalfBlock) {
      EXPECT_EQ(Row(10, 5 + c.headLines - 1, 3), "\u2500\u2500\u2500");
    }
    EXPECT_EQ(ItemRow(p, 1), 5 + c.headLines + 1);
  }
}

TEST_F(MenuLayoutTest, HeadingsWiderThanTheBoxAreCutInsideIt) {
  struct Case {
    uint8_t style;
    int inset;  // columns of side frame
  };
  for (const Case c : {Case{1, 1}, Case{7, 1}, Case{5, 0}, Case{0, 0}}) {
    SCOPED_TRACE(static_cast<int>(c.style));
    sys.FillScreen('.', 0x07);
    MenuRecord menu = Menu({"Go"});
    menu.FrameStyle = c.style;
    menu.Left = 10;
    menu.Top = 5;
    menu.Title = std::string(40, 'T');
    const PreparedMenu p = PrepareMenu(menu);
    const int row = c.style == menu_frame::None ? 5 : 6;
    const int room = p.right - 10 + 1 - 2 * c.inset;
    ASSERT_LT(room, 40);
    DrawMenu(p, false, 1);
    EXPECT_EQ(Row(10 + c.inset, row, room), std::string(static_cast<size_t>(room), 'T'));
    if (c.inset > 0) {
      EXPECT_EQ(sys.CharAt(10, row), sys.CharAt(10, row + 1));  // the side frame
      EXPECT_EQ(sys.CharAt(p.right, row), sys.CharAt(p.right, row + 1));
    }
    EXPECT_EQ(sys.CharAt(p.right + 1, row), '.');
  }
}

TEST_F(MenuLayoutTest, FrameStyleZeroWithoutHeadingsStartsOnTheTopRow) {
  MenuRecord menu = Menu({"Alpha", "Beta"});
  menu.FrameStyle = menu_frame::None;
  menu.Top = 7;
  menu.Left = 3;
  const PreparedMenu p = PrepareMenu(menu);
  EXPECT_EQ(ItemRow(p, 1), 7);
  EXPECT_EQ(p.bottom, 8);
  EXPECT_EQ(ItemColumn(p, 1), 3 + 5 + 1);
}

TEST_F(MenuLayoutTest, MenusTallerThanTheScreenLoseTheirLastItems) {
  std::vector<std::string> items;
  for (int i = 1; i <= 30; ++i) items.push_back("Entry " + std::to_string(i));
  MenuRecord menu = Menu(items);
  menu.Title = "Long";
  menu.FrameStyle = box::SingleAlt;
  menu.Numbering = numbering::None;
  PreparedMenu p = PrepareMenu(menu);
  // 25 rows less the frame, the heading with its blank line and the blank row.
  EXPECT_EQ(p.menu.ItemCount, 20);
  EXPECT_EQ(p.menu.Top, 1);
  EXPECT_EQ(p.bottom, 25);
  EXPECT_FALSE(ItemSelectable(p, 21));
  DrawMenu(p, false, 1);
  EXPECT_EQ(Row(ItemColumn(p, 20), 23, 8), "Entry 20");
  EXPECT_EQ(sys.CharAt(p.menu.Left, 25), 0xC0);

  // A preset top row still keeps a full-height box on the screen.
  menu.Top = 6;
  p = PrepareMenu(menu);
  EXPECT_EQ(p.menu.Top, 1);
  EXPECT_EQ(p.bottom, 25);

  // Two columns keep twice as many items.
  menu.PicksPerLine = 2;
  menu.Top = 0;
  items.clear();
  for (int i = 1; i <= 30; ++i) items.push_back("E" + std::to_string(i));
  for (size_t i = 0; i < items.size(); ++i) menu.Items[i] = items[i];
  p = PrepareMenu(menu);
  EXPECT_EQ(p.menu.ItemCount, 30);
}

TEST_F(MenuLayoutTest, BoxesStayOnTheScreen) {
  // 79 columns wide: half-block frame, no margins, two columns of 38.
  MenuRecord menu = Menu({std::string(38, 'a'), std::string(38, 'b')});
  menu.Numbering = numbering::None;
  menu.Margin = 0;
  menu.PicksPerLine = 2;
  PreparedMenu p = PrepareMenu(menu);
  EXPECT_EQ(p.menu.Left, 1);
  EXPECT_EQ(p.right, 80);
  EXPECT_LE(ItemColumn(p, 2) + p.itemWidth, p.right);

  // More columns than there is room for, wherever the caller put the box.
  for (uint8_t left : {uint8_t{0}, uint8_t{5}}) {
    MenuRecord many = Menu({"a", "b", "c"});
    many.Numbering = numbering::None;
    many.PicksPerLine = 90;
    many.Left = left;
    p = PrepareMenu(many);
    EXPECT_GE(p.menu.Left, 1) << static_cast<int>(left);
    EXPECT_LT(p.menu.Left, p.right) << static_cast<int>(left);
    EXPECT_LE(p.right, 80) << static_cast<int>(left);
    EXPECT_LE(ItemColumn(p, 3) + p.itemWidth, p.right) << static_cast<int>(left);
  }

  // A preset left column too far right moves the box back, keeping its
  // shape: the frame beside the items and margins as wide on both sides.
  for (uint8_t margin : {uint8_t{0}, uint8_t{3}, uint8_t{5}}) {
    SCOPED_TRACE(static_cast<int>(margin));
    MenuRecord right = Menu({"Alpha", "Beta"});
    right.Left = 70;
    right.FrameStyle = box::Single;
    right.Margin = margin;
    right.PicksPerLine = 2;
    p = PrepareMenu(right);
    EXPECT_EQ(p.right, 80);
    EXPECT_GE(p.menu.Left, 1);
    EXPECT_LT(p.menu.Left, 70);
    DrawMenu(p, false, 2);
    const int row = ItemRow(p, 1);
    EXPECT_EQ(sys.CharAt(p.menu.Left, row), 0xB3);
    EXPECT_EQ(sys.CharAt(p.right, row), 0xB3);
    const int leftMarker = ItemColumn(p, 1) - 1;
    const int rightMarker = ItemColumn(p, 2) + p.itemWidth;
    EXPECT_EQ(leftMarker - p.menu.Left - 1, margin);
    EXPECT_EQ(p.right - rightMarker - 1, margin);
  }

  // A preset top row too far down moves the box up, keeping as many rows as
  // it has where it fits: the choice menu spans rows 2 to 9.
  for (uint8_t style : {uint8_t{0}, uint8_t{4}, uint8_t{5}, uint8_t{9}}) {
    SCOPED_TRACE(static_cast<int>(style));
    MenuRecord low = ChoiceMenu();
    low.FrameStyle = style;
    const PreparedMenu fits = PrepareMenu(low);
    low.Top = 20;
    p = PrepareMenu(low);
    EXPECT_EQ(p.bottom - p.menu.Top, fits.bottom - fits.menu.Top);
    EXPECT_EQ(p.bottom, style >= 5 ? 24 : 25);
    EXPECT_EQ(ItemRow(p, 3) - p.menu.Top, ItemRow(fits, 3) - fits.menu.Top);
  }
}

TEST_F(MenuLayoutTest, NoteItemsAndFirstCapitalsHaveTheirOwnColours) {
  MenuRecord menu = Menu({"open the File", "!a ~note~", "quit"});
  menu.Numbering = numbering::FirstCapital;
  menu.FrameStyle = box::Single;
  const PreparedMenu p = PrepareMenu(menu);
  DrawMenu(p, false, 3);
  const int x = ItemColumn(p, 1);
  // The first capital is drawn again in the hot colour.
  EXPECT_EQ(sys.AttrAt(x + 9, ItemRow(p, 1)), Hot);
  EXPECT_EQ(sys.CharAt(x + 9, ItemRow(p, 1)), 'F');
  EXPECT_EQ(sys.AttrAt(x, ItemRow(p, 1)), Text);
  // A note shows its marks and takes the note colour.
  EXPECT_EQ(Row(x - 1, ItemRow(p, 2), 10), " a ~note~ ");
  EXPECT_EQ(sys.AttrAt(x, ItemRow(p, 2)), ColourScheme[scheme::MenuNote]);
}

TEST_F(MenuLayoutTest, NotesShowEveryMarkInsideTheirCell) {
  // A note shows its "~" marks, so each of them takes a cell: the note's
  // cell holds all of it, and the next column starts after it.
  struct Case {
    std::vector<std::string> items;
    uint8_t picks;
    int note;           // the note's item number
    std::string shown;  // from the cell's left marker to its right one
  };
  const Case cases[] = {
      {{"Plain", "!a ~note~"}, 1, 2, " a ~note~  "},
      {{"!~x~", "Go"}, 1, 1, " ~x~  "},
      {{"!a ~note~", "Next"}, 2, 1, " a ~note~  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items[static_cast<size_t>(c.note - 1)]);
    sys.FillScreen('.', 0x07);
    MenuRecord menu = Menu(c.items);
    menu.Numbering = numbering::None;
    menu.PicksPerLine = c.picks;
    const PreparedMenu p = PrepareMenu(menu);
    ASSERT_EQ(p.menu.PicksPerLine, c.picks);
    DrawMenu(p, false, c.note == 1 ? 2 : 1);
    const int x = ItemColumn(p, c.note);
    const int row = ItemRow(p, c.note);
    EXPECT_EQ(Row(x - 1, row, static_cast<int>(c.shown.size())), c.shown);
    EXPECT_EQ(x + p.itemWidth, x - 1 + static_cast<int>(c.shown.size()) - 1);
    if (c.picks == 2) {
      EXPECT_EQ(Row(ItemColumn(p, 2), row, 4), "Next");
    }
  }
}

TEST_F(MenuLayoutTest, ItemsCutInsideTheirMarksStillGetAFullBar) {
  MenuRecord menu = Menu({"~H~o~t~ak", "plain"});
  menu.Numbering = numbering::None;
  menu.FrameStyle = box::SingleAlt;
  menu.PicksPerLine = 3;
  menu.Margin = 32;  // 13 columns of room: narrowed to three cells of 4
  const PreparedMenu p = PrepareMenu(menu);
  ASSERT_EQ(p.itemWidth, 3);
  EXPECT_EQ(Item(p, 1), "~H~");  // three characters, one of them visible
  DrawMenu(p, false, 1);
  const int x = ItemColumn(p, 1);
  const int row = ItemRow(p, 1);
  EXPECT_EQ(sys.AttrAt(x, row), HotBar);
  EXPECT_EQ(sys.AttrAt(x + 1, row), Bar);
  EXPECT_EQ(sys.AttrAt(x + 2, row), Bar);
  EXPECT_EQ(sys.AttrAt(x + 3, row), HotBar);
  // Drawn plain again, the cell loses every trace of the bar.
  DrawItem(p, 1, false);
  for (int column = x - 1; column <= x + 2; ++column) {
    EXPECT_NE(sys.AttrAt(column, row), Bar) << column;
    EXPECT_NE(sys.AttrAt(column, row), HotBar) << column;
  }
}

TEST_F(MenuLayoutTest, TheBarLeavesNoTraceWhenItMovesOn) {
  // The bar can rest on any item: Esc may move it to an empty last item,
  // and the first choice may be a note or a disabled item. A note shows its
  // "~" marks, so its text is longer than its cell; with two columns the
  // notes stand in the first, beside a disabled item, an ordinary one and
  // an empty one.
  MenuRecord menu = Menu({"Plain", "-Off", "!Note", "Last", "!a ~note~", ""});
  menu.Numbering = numbering::None;
  for (uint8_t picks : {uint8_t{1}, uint8_t{2}}) {
    menu.PicksPerLine = picks;
    const PreparedMenu p = PrepareMenu(menu);
    for (int n = 2; n <= 6; ++n) {
      SCOPED_TRACE(std::to_string(picks) + " columns, item " + std::to_string(n));
      DrawMenu(p, false, 0);  // every item plain, the bar on none
      const std::vector<uint8_t> plain = sys.VideoCells();
      DrawItem(p, n, true);
      ASSERT_NE(sys.VideoCells(), plain);
      DrawItem(p, n, false);
      EXPECT_EQ(sys.VideoCells(), plain);
    }
  }
}

TEST_F(MenuLayoutTest, ClicksFindTheItemDrawnOnTheCell) {
  std::vector<std::string> items;
  for (int i = 1; i <= 5; ++i) items.push_back("Item" + std::to_string(i));
  items[3] = "-Off";
  MenuRecord menu = Menu(items);
  menu.Numbering = numbering::None;
  menu.PicksPerLine = 3;
  menu.FrameStyle = box::Single;
  menu.Left = 5;
  menu.Top = 3;
  const PreparedMenu p = PrepareMenu(menu);
  ASSERT_EQ(p.itemWidth, 5);
  const int x1 = ItemColumn(p, 1), x3 = ItemColumn(p, 3), row1 = ItemRow(p, 1);
  struct Case {
    int column, row, item;
  };
  const Case cases[] = {
      {x1, row1, 1},           {x1 - 1, row1, 1},         {x1 + 4, row1, 1},
      {x1 + 5, row1, 2},       {x3, row1, 3},             {x3 + 5, row1, 3},
      {x3 + 6, row1, 0},       {x1 - 2, row1, 0},         {x1, row1 + 1, 0},  // "-Off"
      {x1 + 6, row1 + 1, 5},   {x3, row1 + 1, 0},         {x1, row1 - 1, 0},
      {x1, p.bottom + 1, 0},   {p.menu.Left - 1, row1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.column) + "," + std::to_string(c.row));
    EXPECT_EQ(ItemAtCell(p, c.column, c.row), c.item);
  }
}

class MonoMenuTest : public LibraryTest {
 protected:
  void SetUp() override {
    sys.Display() = DisplaySetup::VgaMono();
    LibraryTest::SetUp();
  }
};

TEST_F(MonoMenuTest, BarMarkersPointAtTheHighlightedItem) {
  EXPECT_EQ(LeftBarMarker, "\x10");
  EXPECT_EQ(RightBarMarker, "\x11");
  MenuRecord menu;
  ResetMenu(menu);
  menu.Items[0] = "Only";
  menu.ItemCount = 1;
  const PreparedMenu p = PrepareMenu(menu);
  DrawMenu(p, false, 1);
  const int x = ItemColumn(p, 1), row = ItemRow(p, 1);
  EXPECT_EQ(sys.CharAt(x - 1, row), 0x10);
  EXPECT_EQ(sys.CharAt(x + p.itemWidth, row), 0x11);
}

TEST_F(MenuLayoutTest, ColourDisplaysUseSpacesAsMarkers) {
  EXPECT_EQ(LeftBarMarker, " ");
  EXPECT_EQ(RightBarMarker, " ");
}

}  // namespace
}  // namespace tamsel
