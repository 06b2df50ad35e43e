#include "text/conversions.h"

#include <cstddef>

namespace tamsel {

namespace {

// A text argument is a short string: anything past 255 characters is not
// part of it.
constexpr std::size_t kMaxTextLength = 255;

constexpr uint64_t kMaxHexValue = 0xFFFFFFFFu;
constexpr uint64_t kMaxDecimalPositive = 2147483647u;
constexpr uint64_t kMaxDecimalNegative = 2147483648u;

// The value of a hexadecimal digit of either case, -1 for any other character.
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string NumberToText(int32_t n) {
  // Work on the magnitude as a 64-bit value so that the most negative
  // number has a positive counterpart.
  int64_t value = n;
  const bool negative = value < 0;
  uint64_t magnitude = static_cast<uint64_t>(negative ? -value : value);

  char digits[24];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);

  std::string text;
  text.reserve(count + 1);
  if (negative) text.push_back('-');
  while (count > 0) text.push_back(digits[--count]);
  return text;
}

int16_t TextToNumber(std::string_view s) {
  if (s.size() > kMaxTextLength) s = s.substr(0, kMaxTextLength);

  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;

  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }

  uint64_t magnitude = 0;
  if (i < s.size() && s[i] == '$') {
    ++i;
    if (i == s.size()) return 0;
    // Leading zeros do not count against the eight significant digits: the
    // running value is checked against 32 bits after every digit.
    for (; i < s.size(); ++i) {
      const int digit = HexDigitValue(s[i]);
      if (digit < 0) return 0;
      magnitude = magnitude * 16 + static_cast<uint64_t>(digit);
      if (magnitude > kMaxHexValue) return 0;
    }
  } else {
    if (i == s.size()) return 0;
    for (; i < s.size(); ++i) {
      if (s[i] < '0' || s[i] > '9') return 0;
      magnitude = magnitude * 10 + static_cast<uint64_t>(s[i] - '0');
      if (magnitude > kMaxDecimalNegative) return 0;
    }
    if (!negative && magnitude > kMaxDecimalPositive) return 0;
  }

  // The sign is applied in 32-bit two's complement, so a negative
  // hexadecimal value wraps instead of being range-checked; only the low
  // 16 bits are kept.
  uint32_t value = static_cast<uint32_t>(magnitude);
  if (negative) value = 0u - value;
  return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFFu));
}

}  // namespace tamsel
