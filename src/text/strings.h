// String operations shared by the screen, window and menu modules. Texts are
// code page 437 bytes of at most 255 characters; every operation returns a
// new string and leaves its argument alone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tamsel {

// Module settings, set by TextInit.
extern std::string UpperAlphabet;  // "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
extern std::string LowerAlphabet;  // "abcdefghijklmnopqrstuvwxyz"
extern char LineSeparator;         // '|': starts a new line of a message
extern std::string CutMarker;      // ".."

// The highlight toggle of marked-up text; not shown on screen.
inline constexpr char HighlightMark = '~';

void TextInit();

std::string RepeatChar(uint8_t n, char c);
// RepeatChar without the heap, for the drawing routines: a run of count
// copies of c (0 to 255) held on the stack.
class CharRun {
 public:
  CharRun(int count, char c);
  std::string_view View() const { return {buffer_.data(), length_}; }
  size_t Length() const { return length_; }

 private:
  std::array<char, 255> buffer_;
  size_t length_;
};
// Exactly width characters: s padded with spaces, or cut with CutMarker,
// keeping the start in mode "L" (either case) and the end otherwise.
std::string FitText(char mode, std::string_view s, uint8_t width);
std::string AlignRight(std::string_view s, uint8_t width, char fill);
// s when it is at most width characters long, else CutMarker followed by the
// end of s, width characters in all: a path keeps its file's name.
std::string KeepEnd(std::string_view s, size_t width);
std::string RightChars(uint8_t n, std::string_view s);
// Removes c at the start ("L"), the end ("R"), both ("B") or anywhere ("A").
std::string StripChar(char mode, char c, std::string_view s);
bool IsCapital(uint16_t c);
char UpperChar(char c);
uint8_t FirstCapitalPos(std::string_view s);
char FirstCapital(std::string_view s);
uint8_t CountChar(char c, std::string_view s);
uint8_t LineCount(std::string_view s);
uint8_t MaxLineWidth(std::string_view s);

}  // namespace tamsel
