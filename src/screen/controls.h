// Small drawn controls: the progress bar and push buttons.
#pragma once

#include <cstdint>
#include <string_view>

namespace tamsel {

inline constexpr char BarFilledChar = '\xDB';
inline constexpr char BarEmptyChar = '\xB1';
inline constexpr uint8_t BarPercentGap = 1;

// The bar over columns x1 to x2 - 1 in scheme entries 1 and 2, the
// percentage from column x2 + 1 in entry 3.
void DrawProgressBar(uint8_t x1, uint8_t x2, uint8_t row, int32_t value, int32_t total,
                     bool showPercent);
void DrawButton(uint8_t x1, uint8_t x2, uint8_t row, uint8_t highAttr, uint8_t normalAttr,
                std::string_view caption);
void DrawButtonPressed(uint8_t x1, uint8_t x2, uint8_t row, uint8_t highAttr,
                       uint8_t normalAttr, std::string_view caption);

}  // namespace tamsel
