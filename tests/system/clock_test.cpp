/*
 * Checks SecondsOfDay against the fixture's settable clock `sys`. The result is hours, minutes and
 * seconds since midnight with the hundredths dropped. It stays the same within one second and
 * falls back to near 0 after midnight.
 */
#include "system/clock.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/library.h"

namespace tamsel {
namespace {

class ClockTest : public LibraryTest {};

TEST_F(ClockTest, SecondsOfDayCountsFromMidnightAndDropsHundredths) {
  struct Case {
    int hours, minutes, seconds, hundredths;
    int32_t expected;
  };
  // For example, 18:12:30.99 gives 18 × 3600 + 12 × 60 + 30 = 65550.
  const std::vector<Case> cases = {
      {0, 0, 0, 0, 0},          {0, 0, 0, 99, 0},       {0, 0, 59, 0, 59},
      {0, 1, 0, 0, 60},         {1, 0, 0, 0, 3600},     {18, 12, 30, 99, 65550},
      {12, 0, 0, 0, 43200},     {23, 59, 59, 0, 86399}, {23, 59, 59, 99, 86399},
  };
  for (const Case& c : cases) {
    sys.SetTime(c.hours, c.minutes, c.seconds, c.hundredths);
    EXPECT_EQ(SecondsOfDay(), c.expected)
        << c.hours << ":" << c.minutes << ":" << c.seconds << "." << c.hundredths;
  }
}

TEST_F(ClockTest, ReadingsWithinOneSecondAreEqual) {
  sys.SetTime(10, 20, 30, 1);
  const int32_t first = SecondsOfDay();
  // The expected values fit Advance counting milliseconds: 30.01 plus 980 ms is 30.99, and 20 more
  // is 31.01.
  sys.Advance(980);
  EXPECT_EQ(SecondsOfDay(), first);
  sys.Advance(20);
  EXPECT_EQ(SecondsOfDay(), first + 1);
}

TEST_F(ClockTest, AReadingAfterMidnightIsSmaller) {
  sys.SetTime(23, 59, 58);
  const int32_t before = SecondsOfDay();
  sys.Advance(3000);
  const int32_t after = SecondsOfDay();
  EXPECT_EQ(after, 1);
  EXPECT_LT(after, before);
}

}  // namespace
}  // namespace tamsel
