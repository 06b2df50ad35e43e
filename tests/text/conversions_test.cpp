/*
 * Tests NumberToText and TextToNumber. The TextToNumber tables pin down its grammar: leading
 * spaces only, an optional single sign, an optional '$' for hexadecimal, and nothing after the
 * digits. Any other form yields 0. A value that fits in 32 bits is reduced to its low 16 bits,
 * while one that overflows 32 bits also yields 0. The final test ties the two functions together
 * over the whole 16-bit range.
 */
#include "text/conversions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace tamsel {
namespace {

struct NumberCase {
  int32_t n;
  std::string text;
};

// The expected texts have no leading zeros and no plus sign, and the int32_t minimum checks that
// negation does not overflow.
TEST(NumberToTextTest, GivesTheShortestDecimalForm) {
  const std::vector<NumberCase> cases = {
      {0, "0"},
      {5, "5"},
      {-7, "-7"},
      {-12, "-12"},
      {10, "10"},
      {100, "100"},
      {-1, "-1"},
      {1234567890, "1234567890"},
      {std::numeric_limits<int32_t>::max(), "2147483647"},
      {std::numeric_limits<int32_t>::min(), "-2147483648"},
  };
  for (const auto& c : cases) {
    // Adds the number to any failure reported inside the loop.
    SCOPED_TRACE(c.n);
    EXPECT_EQ(NumberToText(c.n), c.text);
  }
}

struct TextCase {
  std::string text;
  // The result is 16 bits wide, so the tables below show how larger values are reduced.
  int16_t value;
};

class TextToNumberTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextToNumberTest, ReadsTheNumber) {
  // The quotes make leading and trailing spaces visible in the failure text.
  EXPECT_EQ(TextToNumber(GetParam().text), GetParam().value) << "text: \"" << GetParam().text << "\"";
}

// A sign or blanks with no digits after them count as malformed and give 0.
INSTANTIATE_TEST_SUITE_P(EmptyAndLoneSigns, TextToNumberTest,
                         ::testing::Values(TextCase{"", 0}, TextCase{"-", 0}, TextCase{"+", 0},
                                           TextCase{" ", 0}, TextCase{"   ", 0}, TextCase{" -", 0},
                                           TextCase{"  +", 0}));

// Only spaces may lead (a tab fails), the sign must touch the digits and appear once, and any
// trailing character, even a space, gives 0; leading zeros are accepted.
INSTANTIATE_TEST_SUITE_P(
    SpacesAndSigns, TextToNumberTest,
    ::testing::Values(TextCase{"12", 12}, TextCase{" 12", 12}, TextCase{"    12", 12},
                      TextCase{"12 ", 0}, TextCase{"1 2", 0}, TextCase{"\t12", 0},
                      TextCase{"+12", 12}, TextCase{"-12", -12}, TextCase{"  -12", -12},
                      TextCase{"- 12", 0}, TextCase{"--12", 0}, TextCase{"+-12", 0},
                      TextCase{"12-", 0}, TextCase{"007", 7}, TextCase{"-0", 0},
                      TextCase{"12a", 0}, TextCase{"a12", 0}, TextCase{"1\xFF", 0},
                      TextCase{"\xB3" "5", 0}));

// Hex digits follow '$' in either case, after any spaces and sign. The value keeps its low 16
// bits: "$aBcD" is 43981, which reads back as 43981 - 65536 = -21555, and "$12345678" keeps
// 0x5678.
INSTANTIATE_TEST_SUITE_P(
    Hexadecimal, TextToNumberTest,
    ::testing::Values(TextCase{"$1F", 31}, TextCase{"$1f", 31}, TextCase{"$aBcD", -21555},
                      TextCase{"-$10", -16}, TextCase{"+$10", 16}, TextCase{"  $10", 16},
                      TextCase{"  -$10", -16}, TextCase{"$", 0}, TextCase{"-$", 0},
                      TextCase{"$ 1", 0}, TextCase{"$1 ", 0}, TextCase{"$G", 0},
                      TextCase{"$1G", 0}, TextCase{"$-1", 0}, TextCase{"1$", 0},
                      TextCase{"$$1", 0}, TextCase{"$7FFF", 32767}, TextCase{"$8000", -32768},
                      TextCase{"$12345678", 0x5678}, TextCase{"$10001", 1}));

// Up to eight significant hex digits are gathered into 32 bits. "-$FFFF0005" is -65531 as a 32-bit
// value, negated to 65531, whose low 16 bits give -5.
INSTANTIATE_TEST_SUITE_P(
    HexadecimalRange, TextToNumberTest,
    ::testing::Values(TextCase{"$FFFFFFFF", -1}, TextCase{"$ffffffff", -1},
                      // Leading zeros are not significant digits.
                      TextCase{"$0FFFFFFFF", -1}, TextCase{"$000000000012", 18},
                      // Nine significant digits do not fit in 32 bits.
                      TextCase{"$100000000", 0}, TextCase{"$100000001", 0},
                      TextCase{"$FFFFFFFF0", 0}, TextCase{"-$100000001", 0},
                      // The sign is applied to the 32-bit value without a range test.
                      TextCase{"-$FFFFFFFF", 1}, TextCase{"-$1", -1},
                      TextCase{"-$80000001", -1}, TextCase{"-$FFFF0005", -5}));

// Decimal follows the same rule: "65537" gives 1 and "-32769" gives 32767. The digits must fit a
// positive int32_t before the sign is applied, so "2147483647" gives -1 but "2147483648" and
// "-2147483648" give 0.
INSTANTIATE_TEST_SUITE_P(
    DecimalRange, TextToNumberTest,
    ::testing::Values(TextCase{"32767", 32767}, TextCase{"32768", -32768},
                      TextCase{"65535", -1}, TextCase{"65536", 0}, TextCase{"65537", 1},
                      TextCase{"-32768", -32768}, TextCase{"-32769", 32767},
                      TextCase{"-65535", 1}, TextCase{"2147483647", -1},
                      TextCase{"2147483648", 0}, TextCase{"2147483653", 0},
                      TextCase{"4294967295", 0}, TextCase{"-2147483647", 1},
                      TextCase{"-2147483648", 0}, TextCase{"-2147483649", 0},
                      TextCase{"-2147483653", 0}, TextCase{"99999999999", 0},
                      TextCase{"00000000000000000000042", 42},
                      TextCase{"184467440737095516170", 0}));

// A text is a short string: characters past the 255th are not part of it.
INSTANTIATE_TEST_SUITE_P(LongTexts, TextToNumberTest,
                         ::testing::Values(TextCase{std::string(254, ' ') + "7", 7},
                                           TextCase{std::string(255, ' ') + "7", 0},
                                           TextCase{std::string(254, '0') + "9", 9}));

// Checks all 65536 values, with and without a leading space; ASSERT stops at the first failure
// rather than flooding the log.
TEST(ConversionRoundTripTest, EverySixteenBitNumberReadsBackItsOwnText) {
  // The counter is int32_t because an int16_t one would wrap at 32767 and never end the loop.
  for (int32_t n = std::numeric_limits<int16_t>::min(); n <= std::numeric_limits<int16_t>::max(); ++n) {
    const std::string text = NumberToText(n);
    ASSERT_EQ(TextToNumber(text), n) << text;
    ASSERT_EQ(TextToNumber(" " + text), n) << text;
  }
}

}  // namespace
}  // namespace tamsel
