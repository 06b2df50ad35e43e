// Conversions between numbers and text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tamsel {

// The shortest decimal form of n, with a leading "-" when negative.
std::string NumberToText(int32_t n);

// Reads a decimal or "$"-hexadecimal number, optionally signed and preceded
// by spaces; the low 16 bits of its value as a signed number, 0 for anything
// that is not a number or does not fit in 32 bits.
int16_t TextToNumber(std::string_view s);

}  // namespace tamsel
