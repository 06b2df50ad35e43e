// The IBM PC character set (code page 437) and Unicode.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tamsel {

// The Unicode character that shows code page 437 code `code` on screen;
// code 0 shows as a space.
char32_t Cp437ToUnicode(uint8_t code);

// Appends the UTF-8 of a character of the Basic Multilingual Plane.
void AppendUtf8(std::string& out, char32_t c);

// A code page 437 text as UTF-8, each byte as its screen glyph.
std::string Cp437ToUtf8(std::string_view text);

// The code page 437 code that shows the Unicode character, -1 when none does.
int UnicodeToCp437(char32_t c);

}  // namespace tamsel
