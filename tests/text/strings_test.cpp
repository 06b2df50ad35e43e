/*
 * Tests the text helpers that read module-level settings: the two alphabets that pair capitals
 * with small letters by position, the line separator and the cut marker. The fixture calls
 * TextInit before and after each test, so a test may change a setting freely. The tables also fix
 * one shared rule: a text is at most its first 255 characters. This rule shows up in FitText,
 * RightChars, FirstCapital, CountChar and the line measures.
 */
#include "text/strings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tamsel {
namespace {

// The settings are module state: every test starts from freshly set ones.
class StringsTest : public ::testing::Test {
 protected:
  void SetUp() override { TextInit(); }
  // Resetting on the way out as well keeps a changed setting from reaching tests that run later,
  // including ones outside this fixture.
  void TearDown() override { TextInit(); }
};

TEST_F(StringsTest, TextInitRestoresTheSettings) {
  UpperAlphabet = "X";
  LowerAlphabet = "x";
  LineSeparator = '#';
  CutMarker = "...";
  // The expectations below imply the defaults: capitals A to Z paired with a to z, '|' as
  // separator and ".." as cut marker.
  TextInit();
  EXPECT_TRUE(IsCapital('A'));
  EXPECT_FALSE(IsCapital('X' + 0x20));
  EXPECT_EQ(UpperChar('q'), 'Q');
  EXPECT_EQ(LineSeparator, '|');
  EXPECT_EQ(CutMarker, "..");
}

TEST_F(StringsTest, RepeatCharBuildsRunsOfOneCharacter) {
  // A character above 127 must be repeated without sign trouble.
  const std::string topRow = RepeatChar(36, '\xDF');
  EXPECT_EQ(topRow.size(), 36u);
  EXPECT_EQ(topRow.find_first_not_of('\xDF'), std::string::npos);
  EXPECT_EQ(RepeatChar(0, 'x'), "");
  EXPECT_EQ(RepeatChar(255, ' ').size(), 255u);
  EXPECT_EQ(RepeatChar(3, '-'), "---");
}

struct FitCase {
  char mode;
  std::string text;
  uint8_t width;
  std::string expected;
};

// The result is always exactly width characters. 'L' and 'l' keep the start; 'R', and also 'x',
// keep the end. A text as long as the width is still cut, and a shorter one is padded with spaces
// on the right. For "abcdefghij" at width 6, 6 - 2 = 4 characters are kept beside the marker:
// "abcd.." or "..ghij".
TEST_F(StringsTest, FitTextPadsOrCutsToExactlyTheWidth) {
  const std::string long300 = std::string(150, 'a') + std::string(150, 'b');
  const std::vector<FitCase> cases = {
      {'L', "abcdefghij", 6, "abcd.."},
      {'l', "abcdefghij", 6, "abcd.."},
      {'R', "abcdefghij", 6, "..ghij"},
      {'x', "abcdefghij", 6, "..ghij"},
      {'L', "abcdef", 6, "abcd.."},
      {'R', "abcdef", 6, "..cdef"},
      {'L', "abcde", 6, "abcde "},
      {'R', "abcde", 6, "abcde "},
      {'L', "", 3, "   "},
      {'L', "abc", 0, ""},
      {'R', "", 0, ""},
      {'L', "abc", 3, "a.."},
      {'R', "abc", 3, "..c"},
      // Width 2 leaves room for the marker only.
      {'L', "abcdef", 2, ".."},
      {'R', "ab", 2, ".."},
      {'L', "a", 2, "a "},
      // Width 1 has no room for the marker: the kept end of the text shows.
      {'L', "abcdef", 1, "a"},
      {'l', "abcdef", 1, "a"},
      {'R', "abcdef", 1, "f"},
      {'L', "x", 1, "x"},
      {'R', "x", 1, "x"},
      {'L', "", 1, " "},
      // Only the first 255 characters are the text.
      {'L', long300, 255, std::string(150, 'a') + std::string(103, 'b') + ".."},
      {'R', long300, 255, ".." + std::string(148, 'a') + std::string(105, 'b')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("mode ") + c.mode + ", \"" + c.text.substr(0, 20) + "\", width " +
                 std::to_string(c.width));
    const std::string fitted = FitText(c.mode, c.text, c.width);
    EXPECT_EQ(fitted, c.expected);
    // Checked separately so a wrong length is reported even when the content differs in other
    // ways.
    EXPECT_EQ(fitted.size(), c.width);
  }
}

// When the width equals the marker length only the marker shows, a narrower width shows the kept
// end with no marker, and an empty marker gives plain truncation.
TEST_F(StringsTest, FitTextUsesTheCurrentCutMarker) {
  CutMarker = "...";
  EXPECT_EQ(FitText('L', "abcdefghij", 6), "abc...");
  EXPECT_EQ(FitText('R', "abcdefghij", 6), "...hij");
  EXPECT_EQ(FitText('L', "abcdefghij", 3), "...");
  EXPECT_EQ(FitText('L', "abcdefghij", 2), "ab");
  EXPECT_EQ(FitText('R', "abcdefghij", 2), "ij");
  CutMarker = "";
  EXPECT_EQ(FitText('L', "abcdefghij", 4), "abcd");
  EXPECT_EQ(FitText('R', "abcdefghij", 4), "ghij");
}

struct AlignCase {
  std::string text;
  uint8_t width;
  char fill;
  std::string expected;
};

// Fill goes on the left; a text longer than the width keeps its start and gets no cut marker.
TEST_F(StringsTest, AlignRightFillsOnTheLeftOrKeepsTheStart) {
  const std::vector<AlignCase> cases = {
      {"42", 5, ' ', "   42"},     {"abcdefg", 5, ' ', "abcde"}, {"abcde", 5, '*', "abcde"},
      {"", 3, '.', "..."},         {"7", 3, '0', "007"},         {"abc", 0, ' ', ""},
      {"100%", 4, ' ', "100%"},    {"", 0, ' ', ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\", width " + std::to_string(c.width));
    EXPECT_EQ(AlignRight(c.text, c.width, c.fill), c.expected);
  }
}

// The count is taken from the first 255 characters, so the two trailing 'z' are outside the text.
TEST_F(StringsTest, RightCharsGivesTheLastCharacters) {
  EXPECT_EQ(RightChars(0, "abc"), "");
  EXPECT_EQ(RightChars(2, "abc"), "bc");
  EXPECT_EQ(RightChars(3, "abc"), "abc");
  EXPECT_EQ(RightChars(200, "abc"), "abc");
  EXPECT_EQ(RightChars(1, ""), "");
  EXPECT_EQ(RightChars(255, std::string(255, 'a') + "zz"), std::string(255, 'a'));
}

struct StripCase {
  char mode;
  char c;
  std::string text;
  std::string expected;
};

// L, R, B and A strip leading, trailing, both-ends or all occurrences, in either case. Any other
// mode, '\0' included, returns the text unchanged. L, R and B touch only the runs at the ends, so
// "a b" keeps its inner space.
TEST_F(StringsTest, StripCharRemovesTheCharacterWhereTheModeSays) {
  const std::vector<StripCase> cases = {
      {'A', '~', "Make new ~source~ disk", "Make new source disk"},
      {'L', ' ', "  ab  ", "ab  "},
      {'l', ' ', "  ab  ", "ab  "},
      {'R', ' ', "  ab  ", "  ab"},
      {'r', ' ', "  ab  ", "  ab"},
      {'B', ' ', "  ab  ", "ab"},
      {'b', ' ', "  ab  ", "ab"},
      {'A', ' ', "  a b  ", "ab"},
      {'a', ' ', "  a b  ", "ab"},
      {'X', ' ', "  ab  ", "  ab  "},
      {'\0', ' ', "  ab  ", "  ab  "},
      {'L', ' ', "a b", "a b"},
      {'B', ' ', "a b", "a b"},
      {'L', ' ', "    ", ""},
      {'R', ' ', "    ", ""},
      {'B', ' ', "    ", ""},
      {'A', 'x', "", ""},
      {'L', 'a', "aaba", "ba"},
      {'R', 'a', "abaa", "ab"},
      {'B', 'a', "aabaa", "b"},
      {'A', '\xDF', "\xDF" "x\xDF" "y\xDF", "xy"},
      {'R', '\xB0', "ab\xB0\xB0", "ab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("mode ") + c.mode + ", \"" + c.text + "\"");
    EXPECT_EQ(StripChar(c.mode, c.c, c.text), c.expected);
  }
  // 22 characters minus the two tildes.
  EXPECT_EQ(StripChar('A', '~', "Make new ~source~ disk").size(), 20u);
}

TEST_F(StringsTest, IsCapitalAcceptsOnlyThePlainCapitals) {
  // The parameter is wider than a byte; values 256 to 511 and 0xFFFF are not capitals either.
  for (uint16_t c = 0; c < 512; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(IsCapital(c), c >= 'A' && c <= 'Z');
  }
  EXPECT_FALSE(IsCapital(0xFFFF));
}

TEST_F(StringsTest, UpperCharChangesOnlyTheSmallLetters) {
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    const char c = static_cast<char>(code);
    // With the default alphabets only a to z change.
    const char expected = (code >= 'a' && code <= 'z') ? static_cast<char>(code - 'a' + 'A') : c;
    EXPECT_EQ(UpperChar(c), expected);
  }
}

// Mapping goes by index: the character appended to LowerAlphabet at position 26 maps to
// UpperAlphabet's character at 26, and that character also becomes a capital for IsCapital and
// FirstCapitalPos.
TEST_F(StringsTest, UpperCharMapsByPositionInTheAlphabets) {
  LowerAlphabet += "\x84\x94";  // a-umlaut, o-umlaut
  UpperAlphabet += "\x8E\x99";  // A-umlaut, O-umlaut
  EXPECT_EQ(UpperChar('\x84'), '\x8E');
  EXPECT_EQ(UpperChar('\x94'), '\x99');
  EXPECT_EQ(UpperChar('m'), 'M');
  EXPECT_TRUE(IsCapital(0x8E));
  // The capital appended above is the third character, so the position is 3 (counted from 1),
  // ahead of 'C'.
  EXPECT_EQ(FirstCapitalPos("ab\x99" "C"), 3);

  // A small letter with no partner keeps its form.
  LowerAlphabet += "\x81";
  // LowerAlphabet now has 29 characters and UpperAlphabet 28, so index 28 has no partner.
  EXPECT_EQ(UpperChar('\x81'), '\x81');
}

struct CapitalCase {
  std::string text;
  // Counted from 1; 0 means no capital was found.
  uint8_t position;
  char capital;
};

// The tildes are ordinary characters here, so the small s between them is skipped and 'D' at
// position 10 is found. The first text's leading byte is not in the default capital alphabet. A
// capital at 256 lies outside the text and gives 0 and '\0'.
TEST_F(StringsTest, FirstCapitalFindsTheHotKeyLetter) {
  const std::vector<CapitalCase> cases = {
      {"Exit to Main Menu", 1, 'E'},
      {"make New source disk", 6, 'N'},
      {"1. more Copy", 9, 'C'},
      {"~s~ource Disk", 10, 'D'},
      {"\x8E" "rger X", 7, 'X'},
      {"no capital at all", 0, '\0'},
      {"", 0, '\0'},
      {std::string(254, 'a') + "B", 255, 'B'},
      {std::string(255, 'a') + "B", 0, '\0'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.text.substr(0, 20) + "\", length " + std::to_string(c.text.size()));
    EXPECT_EQ(FirstCapitalPos(c.text), c.position);
    EXPECT_EQ(FirstCapital(c.text), c.capital);
  }
}

TEST_F(StringsTest, CountCharCountsWithinTheText) {
  EXPECT_EQ(CountChar('~', "Make new ~source~ disk"), 2);
  EXPECT_EQ(CountChar('x', ""), 0);
  EXPECT_EQ(CountChar('a', "aaa"), 3);
  EXPECT_EQ(CountChar('\xDF', "\xDF" "a\xDF"), 2);
  // Counting stops at the 255th character.
  EXPECT_EQ(CountChar('a', std::string(300, 'a')), 255);
}

struct LinesCase {
  std::string text;
  uint8_t lines;
  uint8_t widest;
};

// LineCount is separators + 1, capped at 255. MaxLineWidth does not count tildes but does count
// the caret: "^This disk contains files." measures 26. "~Long~ line" measures 9, and a
// 300-character line measures 255.
TEST_F(StringsTest, LineCountAndMaxLineWidthMeasureMessages) {
  const std::vector<LinesCase> cases = {
      {"No separator here", 1, 17},
      {"^This disk contains files.|^~Overwrite~?", 2, 26},
      {"Type in a drive letter: [~A~] or [~B~].|TAMSEL will only copy to these two drives.", 2, 42},
      {"~Long~ line|short", 2, 9},
      {"ab|abcd|abc", 3, 4},
      {"abc|", 2, 3},
      {"|abcd", 2, 4},
      {"", 1, 0},
      {"|", 2, 0},
      {"~~~~", 1, 0},
      {"a||b", 3, 1},
      {std::string(254, '|'), 255, 0},
      // 255 separators make 256 lines; the count stops at 255.
      {std::string(255, '|'), 255, 0},
      {std::string(300, 'w'), 1, 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.text.substr(0, 40) + "\", length " + std::to_string(c.text.size()));
    EXPECT_EQ(LineCount(c.text), c.lines);
    EXPECT_EQ(MaxLineWidth(c.text), c.widest);
  }
}

TEST_F(StringsTest, LineMeasuresFollowTheCurrentSeparator) {
  LineSeparator = '#';
  // With '#' as separator '|' is an ordinary character: the lines are "ab" and "abc|d", so the
  // widest is 5.
  EXPECT_EQ(LineCount("ab#abc|d"), 2);
  EXPECT_EQ(MaxLineWidth("ab#abc|d"), 5);
}

}  // namespace
}  // namespace tamsel
