#include "screen/controls.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "screen/scheme.h"
#include "screen/screen.h"
#include "system/detection.h"
#include "text/strings.h"

namespace tamsel {

namespace {

// Longest run of bar characters written at once.
constexpr int MaxBarRun = 80;
// Width of the percentage field, "100%" included.
constexpr size_t PercentWidth = 4;

constexpr char ShadowBelowChar = '\xDF';  // upper half block
constexpr char ShadowRightChar = '\xDC';  // lower half block
constexpr uint8_t ShadeOnColour = 0;      // black
constexpr uint8_t ShadeOnMono = 8;        // dark grey

// Writes at a computed position; positions outside 1 to 255 are not written.
void Put(int col, int row, uint8_t attr, std::string_view text) {
  if (col < 1 || col > 255 || row < 1 || row > 255) return;
  WriteAt(static_cast<uint8_t>(col), static_cast<uint8_t>(row), attr, text);
}

void PutMarked(int col, int row, uint8_t highAttr, uint8_t normalAttr, std::string_view text) {
  if (col < 1 || col > 255 || row < 1 || row > 255) return;
  WriteMarked(static_cast<uint8_t>(col), static_cast<uint8_t>(row), highAttr, normalAttr, text);
}

uint8_t AttrAtPosition(int col, int row) {
  if (col < 1 || col > 255 || row < 1 || row > 255) return 0;
  return AttrAt(static_cast<uint8_t>(col), static_cast<uint8_t>(row));
}

// value / total x scale, rounded to the nearest whole number with halves
// going up (away from zero); 0 <= value <= total, total > 0.
int64_t RoundedShare(int64_t value, int64_t total, int64_t scale) {
  return (2 * value * scale + total) / (2 * total);
}

size_t VisibleLength(std::string_view caption) {
  caption = caption.substr(0, std::min<size_t>(caption.size(), 255));
  return caption.size() - static_cast<size_t>(std::count(caption.begin(), caption.end(), HighlightMark));
}

}  // namespace

void DrawProgressBar(uint8_t x1, uint8_t x2, uint8_t row, int32_t value, int32_t total,
                     bool showPercent) {
  if (x2 <= x1) return;
  const int width = x2 - x1;
  // A total of 0 or less shows an empty bar at 0%; a negative value counts
  // as 0 and a value above the total as the total.
  int64_t shown = 0;
  int64_t whole = 1;
  if (total > 0) {
    whole = total;
    shown = std::clamp<int64_t>(value, 0, whole);
  }
  const int filledCount = static_cast<int>(RoundedShare(shown, whole, width));

  const CharRun filled(std::min(filledCount, MaxBarRun), BarFilledChar);
  const CharRun empty(std::min(width - filledCount, MaxBarRun), BarEmptyChar);
  Put(x1, row, ColourScheme[scheme::BarFilled], filled.View());
  Put(x1 + static_cast<int>(filled.Length()), row, ColourScheme[scheme::BarEmpty], empty.View());

  if (!showPercent) return;
  const int64_t percent = RoundedShare(shown, whole, 100);
  std::array<char, PercentWidth> digits{};
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size() - 1, percent);
  const size_t length = static_cast<size_t>(result.ptr - digits.data());
  std::array<char, PercentWidth> field{};
  field.fill(' ');
  std::copy_n(digits.begin(), length, field.end() - 1 - length);
  field.back() = '%';
  Put(x2 + BarPercentGap, row, ColourScheme[scheme::BarPercent],
      std::string_view(field.data(), field.size()));
}

void DrawButton(uint8_t x1, uint8_t x2, uint8_t row, uint8_t highAttr, uint8_t normalAttr,
                std::string_view caption) {
  if (x2 < x1) return;
  const int width = x2 - x1 + 1;
  Put(x1, row, normalAttr, CharRun(width, ' ').View());
  PutMarked(x1, row, highAttr, normalAttr, caption);

  // The shadow is drawn on the background of whatever lies under it.
  const uint8_t fore = IsColour() ? ShadeOnColour : ShadeOnMono;
  const uint8_t shade = MakeAttr(fore, BackOf(AttrAtPosition(x1 + 1, row + 1)));
  Put(x1 + 1, row + 1, shade, CharRun(width, ShadowBelowChar).View());
  Put(x2 + 1, row, shade, std::string_view(&ShadowRightChar, 1));
}

void DrawButtonPressed(uint8_t x1, uint8_t x2, uint8_t row, uint8_t highAttr,
                       uint8_t normalAttr, std::string_view caption) {
  if (x2 < x1) return;
  const int width = x2 - x1 + 1;
  Put(x1 + 1, row, normalAttr, CharRun(width, ' ').View());

  // A caption wider than the face starts at the face's first column.
  const int spare = std::max(width - static_cast<int>(VisibleLength(caption)), 0);
  PutMarked(x1 + 1 + spare / 2, row, highAttr, normalAttr, caption);

  const uint8_t under = AttrAtPosition(x1 + 1, row + 1);
  Put(x1 + 1, row + 1, under, CharRun(width, ' ').View());
  Put(x1, row, under, " ");
}

}  // namespace tamsel
