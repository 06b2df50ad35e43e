/*
 * Holds the text settings (alphabets, line separator, cut marker) and the string helpers that read
 * them at each call, so changing a setting changes their results until TextInit restores it. Text
 * arguments are cut to 255 characters before use, except in KeepEnd, which keeps the 8-bit counts
 * and positions returned in range.
 */
#include "text/strings.h"

#include <algorithm>
#include <cstddef>

namespace tamsel {

std::string UpperAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
std::string LowerAlphabet = "abcdefghijklmnopqrstuvwxyz";
char LineSeparator = '|';
std::string CutMarker = "..";

namespace {

// A text argument is a short string: anything past 255 characters is not
// part of it. Cutting here also keeps every 8-bit count and position in range.
constexpr std::size_t kMaxTextLength = 255;

std::string_view ShortText(std::string_view s) {
  return s.size() > kMaxTextLength ? s.substr(0, kMaxTextLength) : s;
}

// Mode letters are accepted in either case, whatever the alphabets hold.
char ModeLetter(char mode) {
  return (mode >= 'a' && mode <= 'z') ? static_cast<char>(mode - 'a' + 'A') : mode;
}

}  // namespace

void TextInit() {
  UpperAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  LowerAlphabet = "abcdefghijklmnopqrstuvwxyz";
  LineSeparator = '|';
  CutMarker = "..";
}

std::string RepeatChar(uint8_t n, char c) { return std::string(n, c); }

// Counts below 0 give an empty run and counts above 255 give 255, so length_ never passes the
// buffer's end; bytes past length_ stay unset.
CharRun::CharRun(int count, char c) : length_(static_cast<size_t>(std::clamp(count, 0, 255))) {
  std::fill_n(buffer_.begin(), length_, c);
}

std::string KeepEnd(std::string_view s, size_t width) {
  if (s.size() <= width) return std::string(s);
  // When the marker would fill the whole width, only the last width characters are shown.
  if (CutMarker.size() >= width) return std::string(s.substr(s.size() - width));
  return CutMarker + std::string(s.substr(s.size() - (width - CutMarker.size())));
}

std::string FitText(char mode, std::string_view s, uint8_t width) {
  s = ShortText(s);
  if (width == 0) return {};
  if (s.size() < width) {
    std::string result(s);
    result.append(width - s.size(), ' ');
    return result;
  }

  const bool keepStart = ModeLetter(mode) == 'L';
  if (CutMarker.size() > width) {
    // No room for the marker: show as much of the kept end as fits.
    return std::string(keepStart ? s.substr(0, width) : s.substr(s.size() - width));
  }
  // Example: width 10 with the marker ".." keeps 8 characters: the first 8 then ".." in mode L, or
  // ".." then the last 8.
  const std::size_t kept = width - CutMarker.size();
  if (keepStart) return std::string(s.substr(0, kept)) + CutMarker;
  return CutMarker + std::string(s.substr(s.size() - kept));
}

std::string AlignRight(std::string_view s, uint8_t width, char fill) {
  s = ShortText(s);
  // Text at least width long keeps its first width characters; fill is added only on the left.
  if (s.size() >= width) return std::string(s.substr(0, width));
  std::string result(width - s.size(), fill);
  result.append(s);
  return result;
}

std::string RightChars(uint8_t n, std::string_view s) {
  s = ShortText(s);
  if (n >= s.size()) return std::string(s);
  return std::string(s.substr(s.size() - n));
}

std::string StripChar(char mode, char c, std::string_view s) {
  s = ShortText(s);
  const char letter = ModeLetter(mode);
  switch (letter) {
    case 'L':
    case 'R':
    case 'B': {
      std::size_t first = 0;
      std::size_t last = s.size();
      // The start scan stops at last, so text made wholly of c becomes empty in every end mode.
      if (letter != 'R') {
        while (first < last && s[first] == c) ++first;
      }
      if (letter != 'L') {
        while (last > first && s[last - 1] == c) --last;
      }
      return std::string(s.substr(first, last - first));
    }
    case 'A': {
      std::string result;
      result.reserve(s.size());
      for (char ch : s) {
        if (ch != c) result.push_back(ch);
      }
      return result;
    }
    // Any other mode letter leaves the text as it is.
    default:
      return std::string(s);
  }
}

bool IsCapital(uint16_t c) {
  // Codes above 255 lie outside the 8-bit alphabet and never count as capitals.
  if (c > 255) return false;
  const char ch = static_cast<char>(static_cast<unsigned char>(c));
  return UpperAlphabet.find(ch) != std::string::npos;
}

char UpperChar(char c) {
  const std::size_t position = LowerAlphabet.find(c);
  // A letter's position in LowerAlphabet picks the letter at the same position in UpperAlphabet;
  // letters without a partner stay unchanged.
  if (position == std::string::npos || position >= UpperAlphabet.size()) return c;
  return UpperAlphabet[position];
}

uint8_t FirstCapitalPos(std::string_view s) {
  s = ShortText(s);
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Positions are 1-based so that 0 can mean no capital; FirstCapital turns a position back into
    // an index.
    if (IsCapital(static_cast<unsigned char>(s[i]))) return static_cast<uint8_t>(i + 1);
  }
  return 0;
}

char FirstCapital(std::string_view s) {
  const uint8_t position = FirstCapitalPos(s);
  return position == 0 ? '\0' : s[position - 1];
}

uint8_t CountChar(char c, std::string_view s) {
  s = ShortText(s);
  return static_cast<uint8_t>(std::count(s.begin(), s.end(), c));
}

uint8_t LineCount(std::string_view s) {
  // A text of 255 separators has 256 lines; the count stops at 255 instead
  // of wrapping to 0.
  const unsigned lines = static_cast<unsigned>(CountChar(LineSeparator, s)) + 1;
  return static_cast<uint8_t>(std::min(lines, 255u));
}

uint8_t MaxLineWidth(std::string_view s) {
  s = ShortText(s);
  std::size_t widest = 0;
  std::size_t width = 0;
  for (char ch : s) {
    if (ch == LineSeparator) {
      widest = std::max(widest, width);
      width = 0;
    } else if (ch != HighlightMark) {
      ++width;
    }
  }
  // The last line has no separator after it, so its width is compared here.
  return static_cast<uint8_t>(std::max(widest, width));
}

}  // namespace tamsel
