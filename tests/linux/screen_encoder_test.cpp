// The exact bytes the screen's encoder sends, against a terminal whose
// capabilities are readable marks: "<cup 3,10>" places the cursor on row 3,
// column 10 of the terminal, "<setaf 7>" and "<setab 0>" set the colours,
// "<sgr0>" the normal look, "<clear>" clears.
#include "linux/screen_encoder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tamsel {
namespace {

class MarkTerminal : public TerminalOutput {
 public:
  int rows = ScreenEncoder::Rows;
  int columns = ScreenEncoder::Columns;
  int colours = 16;
  bool lastCellScrolls = false;
  std::string sent;
  int writes = 0;

  int Rows() const override { return rows; }
  int Columns() const override { return columns; }
  int Colours() const override { return colours; }
  bool LastCellScrolls() const override { return lastCellScrolls; }
  void Append(std::string& out, Capability capability) const override {
    static const char* const marks[] = {"<sgr0>", "<bold>",  "<blink>", "<rev>",
                                        "<smul>", "<civis>", "<cnorm>", "<clear>"};
    out += marks[size_t(capability)];
  }
  void AppendMoveTo(std::string& out, int row, int column) const override {
    out += "<cup " + std::to_string(row) + "," + std::to_string(column) + ">";
  }
  void AppendForeground(std::string& out, int colour) const override {
    out += "<setaf " + std::to_string(colour) + ">";
  }
  void AppendBackground(std::string& out, int colour) const override {
    out += "<setab " + std::to_string(colour) + ">";
  }
  void Write(const std::string& bytes) override {
    sent += bytes;
    ++writes;
  }
};

std::string At(int row, int column) {
  return "<cup " + std::to_string(row) + "," + std::to_string(column) + ">";
}

std::string Blanks(int count) { return std::string(size_t(count), ' '); }

constexpr uint8_t Grey = 0x07;  // light grey on black
constexpr const char* GreyLook = "<sgr0><setaf 7><setab 0>";

// The first update of a blank grey screen: the terminal cleared, then the
// screen's rows `first` to `last` on the terminal's rows from `top` on, each
// from column `left`.
std::string BlankScreen(int first, int last, int top, int left) {
  std::string bytes = "<sgr0><clear>";
  for (int row = first; row <= last; ++row) {
    bytes += At(top + row - first, left);
    if (row == first) bytes += GreyLook;
    bytes += Blanks(ScreenEncoder::Columns);
  }
  return bytes;
}

class ScreenEncoderTest : public ::testing::Test {
 protected:
  void Put(int row, int column, std::string_view text, uint8_t attribute) {
    for (char c : text) {
      const size_t at = (size_t(row) * ScreenEncoder::Columns + size_t(column++)) * 2;
      cells_[at] = uint8_t(c);
      cells_[at + 1] = attribute;
    }
  }
  // Presents the screen with the cursor at (row, column) and gives the
  // bytes the terminal received; every update comes in one write at most.
  std::string Present(int row = 5, int column = 10, bool hidden = false, bool blink = true) {
    terminal_.sent.clear();
    const int writesBefore = terminal_.writes;
    encoder_.Present(cells_, BiosCursor{uint8_t(row), uint8_t(column)}, hidden, blink);
    EXPECT_EQ(terminal_.writes - writesBefore, terminal_.sent.empty() ? 0 : 1);
    return terminal_.sent;
  }

  std::vector<uint8_t> cells_ = [] {
    std::vector<uint8_t> cells(size_t{ScreenEncoder::Columns} * ScreenEncoder::Rows * 2);
    for (size_t at = 0; at < cells.size(); at += 2) {
      cells[at] = ' ';
      cells[at + 1] = Grey;
    }
    return cells;
  }();
  MarkTerminal terminal_;
  ScreenEncoder encoder_{terminal_};
};

TEST_F(ScreenEncoderTest, FirstScreenClearsTheTerminalAndSendsEveryCell) {
  Put(0, 0, "TAMSEL", 0x1F);        // bright white on blue
  Put(1, 0, "\xC9\xCD\xBB", Grey);  // ╔═╗ in code page 437
  encoder_.Place();
  std::string expected = "<sgr0><clear>" + At(0, 0) + "<sgr0><setaf 15><setab 4>TAMSEL" +
                         "<setaf 7><setab 0>" + Blanks(74) + At(1, 0) + "╔═╗" + Blanks(77);
  for (int row = 2; row < ScreenEncoder::Rows; ++row) expected += At(row, 0) + Blanks(80);
  expected += "<cnorm>" + At(5, 10);
  EXPECT_EQ(Present(5, 10), expected);
}

TEST_F(ScreenEncoderTest, AnUpdateSendsOnlyWhatChanged) {
  encoder_.Place();
  Present(5, 10);
  // One cell: the cursor goes there, writes it, and comes back.
  Put(3, 10, "X", Grey);
  EXPECT_EQ(Present(5, 10), At(3, 10) + "X" + At(5, 10));
  // Cells side by side: the cursor is placed once for both.
  Put(7, 40, "ab", Grey);
  Put(9, 0, "c", Grey);
  EXPECT_EQ(Present(5, 10), At(7, 40) + "ab" + At(9, 0) + "c" + At(5, 10));
  // Nothing changed: nothing is sent.
  EXPECT_EQ(Present(5, 10), "");
  // The cursor alone moves, then is hidden, then comes back where it was.
  EXPECT_EQ(Present(6, 0), At(6, 0));
  EXPECT_EQ(Present(6, 0, true), "<civis>");
  EXPECT_EQ(Present(6, 0), "<cnorm>");
  // A screen forgotten (after a stop) is drawn whole again.
  encoder_.ForgetShown();
  Put(3, 10, " ", Grey);
  Put(7, 40, "  ", Grey);
  Put(9, 0, " ", Grey);
  EXPECT_EQ(Present(5, 10), BlankScreen(0, 24, 0, 0) + "<cnorm>" + At(5, 10));
}

TEST_F(ScreenEncoderTest, ChangingWhatBit7MeansSendsEveryCellAgain) {
  encoder_.Place();
  Present(5, 10, false, true);
  // The same cells, with bit 7 now brightening the background: every cell
  // again, on the terminal as it stands.
  std::string expected;
  for (int row = 0; row < ScreenEncoder::Rows; ++row) expected += At(row, 0) + Blanks(80);
  EXPECT_EQ(Present(5, 10, false, false), expected + At(5, 10));
}

struct LookCase {
  const char* name;
  int colours;  // of the terminal; 0: monochrome
  bool blink;   // bit 7 blinks
  uint8_t attribute;
  std::string look;   // sent between the cursor's move and the character
  std::string shown;  // the character as sent
};

// A failing case is named, not dumped as bytes.
void PrintTo(const LookCase& c, std::ostream* os) { *os << c.name; }

class LookChange : public ScreenEncoderTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(LookChange, SendsWhatDiffersFromTheLookBefore) {
  const LookCase& c = GetParam();
  terminal_.colours = c.colours;
  Put(3, 10, "X", Grey);
  encoder_.Place();
  Present(5, 10, false, c.blink);
  // The same character in another attribute.
  Put(3, 10, "X", c.attribute);
  EXPECT_EQ(Present(5, 10, false, c.blink), At(3, 10) + c.look + c.shown + At(5, 10)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Looks, LookChange,
    ::testing::Values(LookCase{"both colours", 16, true, 0x4E, "<setaf 11><setab 1>", "X"},
                      LookCase{"background alone", 16, true, 0x17, "<setab 4>", "X"},
                      LookCase{"foreground alone", 16, true, 0x0A, "<setaf 10>", "X"},
                      LookCase{"bit 7 brightens the background", 16, false, 0xC7, "<setab 9>", "X"},
                      LookCase{"bit 7 blinks", 16, true, 0xC7, "<sgr0><blink><setaf 7><setab 1>",
                               "X"},
                      LookCase{"8 colours: bright through bold", 8, true, 0x4E,
                               "<sgr0><bold><setaf 3><setab 1>", "X"},
                      LookCase{"monochrome reverse", 0, true, 0x70, "<sgr0><rev>", "X"},
                      LookCase{"monochrome underline", 0, true, 0x01, "<sgr0><smul>", "X"},
                      LookCase{"monochrome bright", 0, true, 0x0F, "<sgr0><bold>", "X"},
                      LookCase{"monochrome invisible", 0, true, 0x00, "<sgr0>", " "}),
    [](const ::testing::TestParamInfo<LookCase>& info) {
      std::string name;
      for (const char* p = info.param.name; *p != '\0'; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      }
      return name;
    });

TEST_F(ScreenEncoderTest, StandsInTheMiddleOfALargerTerminal) {
  encoder_.Place();
  Present(5, 10);
  // The terminal grows to 100 x 30: the screen moves to row 2, column 10.
  terminal_.rows = 30;
  terminal_.columns = 100;
  encoder_.Place();
  EXPECT_EQ(encoder_.OriginRow(), 2);
  EXPECT_EQ(encoder_.OriginColumn(), 10);
  EXPECT_EQ(Present(5, 10), BlankScreen(0, 24, 2, 10) + "<cnorm>" + At(7, 20));
  Put(3, 10, "X", Grey);
  EXPECT_EQ(Present(5, 10), At(5, 20) + "X" + At(7, 20));
}

TEST_F(ScreenEncoderTest, KeepsTheLastCellOfATerminalThatScrollsThere) {
  terminal_.lastCellScrolls = true;
  encoder_.Place();
  std::string expected = BlankScreen(0, 24, 0, 0);
  expected.pop_back();  // the bottom-right blank
  EXPECT_EQ(Present(5, 10), expected + "<cnorm>" + At(5, 10));
  Put(24, 79, "X", Grey);
  EXPECT_EQ(Present(5, 10), "");
  // One column more and the screen's last cell is not the terminal's.
  terminal_.columns = 81;
  encoder_.Place();
  Present(5, 10);
  Put(24, 79, "Y", Grey);
  EXPECT_EQ(Present(5, 10), At(24, 79) + "Y" + At(5, 10));
}

TEST_F(ScreenEncoderTest, TwentyFourRowsShowTheFirstOrTheLastRows) {
  terminal_.rows = 24;
  Put(24, 0, "S", Grey);
  encoder_.Place();
  // Rows 1 to 24 of the screen: its 25th is not sent.
  EXPECT_EQ(Present(5, 10), BlankScreen(0, 23, 0, 0) + "<cnorm>" + At(5, 10));
  Put(24, 1, "T", Grey);
  EXPECT_EQ(Present(5, 10), "");
  EXPECT_EQ(Present(24, 0), "<civis>");

  // Rows 2 to 25: the screen one row up, drawn anew.
  encoder_.ShowBottom(true);
  EXPECT_EQ(encoder_.OriginRow(), -1);
  std::string expected = BlankScreen(1, 23, 0, 0) + At(23, 0) + "ST" + Blanks(78);
  EXPECT_EQ(Present(24, 0), expected + "<cnorm>" + At(23, 0));
  Put(0, 0, "U", Grey);
  EXPECT_EQ(Present(0, 0), "<civis>");
  Put(1, 0, "V", Grey);
  EXPECT_EQ(Present(5, 10), At(0, 0) + "V" + "<cnorm>" + At(4, 10));

  // Back to the first rows.
  encoder_.ShowBottom(false);
  EXPECT_EQ(encoder_.OriginRow(), 0);
  expected = "<sgr0><clear>" + At(0, 0) + GreyLook + "U" + Blanks(79) + At(1, 0) + "V" + Blanks(79);
  for (int row = 2; row < 24; ++row) expected += At(row, 0) + Blanks(80);
  EXPECT_EQ(Present(5, 10), expected + "<cnorm>" + At(5, 10));
}

TEST_F(ScreenEncoderTest, ShowingTheBottomOnAFullTerminalChangesNothing) {
  encoder_.Place();
  Present(5, 10);
  encoder_.ShowBottom(true);
  EXPECT_EQ(encoder_.OriginRow(), 0);
  EXPECT_EQ(Present(5, 10), "");
}

TEST_F(ScreenEncoderTest, EndGivesTheNormalLookAndCursorAndDrawsNoMore) {
  encoder_.Place();
  Present(5, 10, true);
  terminal_.sent.clear();
  encoder_.End();
  EXPECT_EQ(terminal_.sent, "<sgr0><cnorm>");
  Put(3, 10, "X", Grey);
  EXPECT_EQ(Present(5, 10), "");
}

}  // namespace
}  // namespace tamsel
