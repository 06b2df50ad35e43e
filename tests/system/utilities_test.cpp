/*
 * Checks the tone, file, memory, bit and rectangle helpers against fixed tables. The tone, file
 * and memory suites derive from LibraryTest, whose sys object both receives the calls the helpers
 * make and reports what they did, such as the tones played or the free memory. Each of those tests
 * first sets a global switch (ToneEnabled, MemoryReserve) or the host state, then calls the
 * helper, then compares. The bit, MaxLong and rectangle tests need no fixture: each loops over a
 * local table and reports the failing row in the message.
 */
#include "system/utilities.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/library.h"

namespace tamsel {
namespace {

// ---------------- Tones ----------------

struct ToneCase {
  // Also names each instance through the generator lambda below, so it may hold only letters,
  // digits and underscores, as gtest demands of parameter names.
  std::string name;
  // The routine under test, called with no arguments once ToneEnabled has been set.
  std::function<void()> play;
  // Copied into the global ToneEnabled before play runs.
  bool toneEnabled;
  // The tones in the order sys recorded them; an empty list means nothing sounded.
  std::vector<Tone> expected;
};

// gtest finds this by argument-dependent lookup and prints the case name in failure output instead
// of the raw bytes of the struct.
void PrintTo(const ToneCase& c, std::ostream* os) { *os << c.name; }

class ToneTest : public LibraryTest, public ::testing::WithParamInterface<ToneCase> {};

TEST_P(ToneTest, PlaysTheSequenceThenFallsSilent) {
  const ToneCase& c = GetParam();
  // Set before play because ErrorTones reads the switch; the Attention rows show that
  // AttentionTones plays the same sequence either way.
  ToneEnabled = c.toneEnabled;
  c.play();
  EXPECT_EQ(sys.Tones(), c.expected);
  // Each sequence must end with the speaker off, not merely with the right tones recorded.
  EXPECT_FALSE(sys.SpeakerSounding());
}

// The last argument names each instance after its case, e.g.
// Sequences/ToneTest.PlaysTheSequenceThenFallsSilent/ErrorWithTonesOff.
INSTANTIATE_TEST_SUITE_P(
    Sequences, ToneTest,
    ::testing::Values(
        ToneCase{"Attention", AttentionTones, true,
                 {{880, 100}, {1320, 100}, {1760, 100}, {2200, 100}}},
        // The tone switch belongs to the error tones only.
        ToneCase{"AttentionWithTonesOff", AttentionTones, false,
                 {{880, 100}, {1320, 100}, {1760, 100}, {2200, 100}}},
        ToneCase{"Error", ErrorTones, true, {{800, 150}, {600, 100}}},
        ToneCase{"ErrorWithTonesOff", ErrorTones, false, {}}),
    [](const auto& info) { return info.param.name; });

// ---------------- Files ----------------

struct FileCase {
  std::string name;   // looked up
  // True for the directory as well as for the two files.
  bool exists;
  // Expected from FileSizeOf: -1 when nothing matches, 0 for the empty file and for the directory.
  int32_t size;
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class FileQueryTest : public LibraryTest, public ::testing::WithParamInterface<FileCase> {
 protected:
  void SetUp() override {
    // The base SetUp runs first, so the entries below are made in the system it has prepared.
    LibraryTest::SetUp();
    // A zero-byte file tells "exists with size 0" apart from "missing with size -1".
    sys.WriteHostFile("EMPTY.DAT", {});
    // Only the length, 1234, is checked; the fill byte plays no part.
    sys.WriteHostFile("SIZED.BIN", std::vector<uint8_t>(1234, 0xA5));
    sys.MakeDirectory("SUBDIR");
  }
};

TEST_P(FileQueryTest, SearchesTheCurrentFolder) {
  const FileCase& c = GetParam();
  // Both queries must agree for every name, including the wildcard "SIZED.*" and the lower-case
  // "sized.bin", which both resolve to SIZED.BIN.
  EXPECT_EQ(FileExists(c.name), c.exists);
  EXPECT_EQ(FileSizeOf(c.name), c.size);
}

INSTANTIATE_TEST_SUITE_P(Entries, FileQueryTest,
                         ::testing::Values(FileCase{"MISSING.TXT", false, -1},
                                           FileCase{"EMPTY.DAT", true, 0},
                                           FileCase{"SIZED.BIN", true, 1234},
                                           FileCase{"SIZED.*", true, 1234},
                                           FileCase{"sized.bin", true, 1234},
                                           FileCase{"SUBDIR", true, 0}),
                         [](const auto& info) {
                           // Turns each name into a legal parameter name: "SIZED.*" becomes
                           // "SIZED__" and "sized.bin" becomes "sized_bin", which stays distinct
                           // from "SIZED_BIN" because case is kept.
                           std::string name;
                           for (char ch : info.param.name) {
                             // The cast is needed because isalnum is undefined for negative char
                             // values other than EOF.
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           }
                           return name;
                         });

// ---------------- Memory ----------------

struct MemoryCase {
  // Handed to SetFreeMemory together with memAvail, in that order.
  int32_t maxAvail;
  int32_t memAvail;
  int32_t reserve;
  int32_t expectedMax;
  int32_t expectedMem;
};

// Prints e.g. "400000/450000 less 10000", so a failing row can be identified without the expected
// figures.
void PrintTo(const MemoryCase& c, std::ostream* os) {
  *os << c.maxAvail << "/" << c.memAvail << " less " << c.reserve;
}

class MemoryQueryTest : public LibraryTest, public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(MemoryQueryTest, KeepsTheReserveBack) {
  const MemoryCase& c = GetParam();
  sys.SetFreeMemory(c.maxAvail, c.memAvail);
  // Set after the free memory, so each row sees exactly its own reserve.
  MemoryReserve = c.reserve;
  // Each result is the figure minus the reserve with no floor: 400000 - 10000 = 390000, but 8000 -
  // 10000 = -2000.
  EXPECT_EQ(MaxAvailLessReserve(), c.expectedMax);
  EXPECT_EQ(MemAvailLessReserve(), c.expectedMem);
}

// The last row shows that zero free memory still yields -reserve, not 0.
INSTANTIATE_TEST_SUITE_P(Figures, MemoryQueryTest,
                         ::testing::Values(MemoryCase{400000, 450000, 10000, 390000, 440000},
                                           MemoryCase{8000, 9000, 10000, -2000, -1000},
                                           MemoryCase{8000, 9000, 0, 8000, 9000},
                                           MemoryCase{0, 0, 10000, -10000, -10000}));

TEST_F(MemoryQueryTest, StartUpRestoresTheDefaults) {
  MemoryReserve = 0;
  ToneEnabled = false;
  // Restart must put back a reserve of 10000 and turn tones on, whatever the globals held before.
  Restart();
  EXPECT_EQ(MemoryReserve, 10000);
  EXPECT_TRUE(ToneEnabled);
  sys.SetFreeMemory(8000, 8000);
  // 8000 - 10000 = -2000 proves the reserve Restart set is the one the query subtracts.
  EXPECT_EQ(MaxAvailLessReserve(), -2000);
}

// ---------------- Bits ----------------

TEST(BitsTest, TestBitReadsEachBitAndNothingPastSeven) {
  struct Case {
    uint8_t value;
    uint8_t bit;
    bool expected;
  };
  // Bit numbers above 7, including 8 and 255, give false rather than reading past the byte.
  const std::vector<Case> cases = {
      {0x80, 7, true},  {0x80, 8, false}, {0x80, 6, false}, {0x01, 0, true},
      {0x01, 1, false}, {0xFF, 255, false}, {0xFE, 0, false}, {0x20, 5, true},
  };
  for (const Case& c : cases) {
    // int{} makes the uint8_t values print as numbers, not as characters.
    EXPECT_EQ(TestBit(c.value, c.bit), c.expected)
        << "value " << int{c.value} << " bit " << int{c.bit};
  }
}

// SetBit takes the byte by reference; setting a bit that is already set, or clearing one already
// clear, leaves the byte as it was.
TEST(BitsTest, SetBitChangesOnlyTheNamedBit) {
  struct Case {
    uint8_t value;
    uint8_t bit;
    bool on;
    uint8_t expected;
  };
  // Bit numbers 8, 9 and 255 leave the byte untouched whether on is true or false.
  const std::vector<Case> cases = {
      {0x00, 0, true, 0x01},  {0x00, 7, true, 0x80},  {0xFF, 7, false, 0x7F},
      {0xFF, 0, false, 0xFE}, {0x20, 5, true, 0x20},  {0x20, 5, false, 0x00},
      {0x5A, 9, true, 0x5A},  {0x5A, 8, false, 0x5A}, {0x5A, 255, true, 0x5A},
  };
  for (const Case& c : cases) {
    // A copy, because the table entry is const and SetBit writes through its argument.
    uint8_t value = c.value;
    SetBit(value, c.bit, c.on);
    EXPECT_EQ(value, c.expected) << "value " << int{c.value} << " bit " << int{c.bit}
                                 << " on " << c.on;
  }
}

TEST(MaxLongTest, GivesTheGreater) {
  EXPECT_EQ(MaxLong(3, 7), 7);
  EXPECT_EQ(MaxLong(7, 3), 7);
  EXPECT_EQ(MaxLong(-5, -9), -5);
  // A comparison made by subtracting the two would overflow for this pair.
  EXPECT_EQ(MaxLong(INT32_MIN, INT32_MAX), INT32_MAX);
}

// ---------------- Rectangle border ----------------

TEST(OnRectBorderTest, OnlyTheOutermostRingCounts) {
  struct Case {
    // The rectangle covers columns left to left + width - 1 and rows top to top + height - 1.
    int16_t x, y, left, top, width, height;
    bool expected;
  };
  // For 3 x 3 at (5,5) the cells span 5..7 in both directions, so only (6,6) is inside the ring.
  const std::vector<Case> cases = {
      {5, 5, 5, 5, 1, 1, true},     // one cell is its own border
      {6, 6, 5, 5, 3, 3, false},    // the centre of 3 x 3
      {5, 5, 5, 5, 3, 3, true},     // top-left corner
      {7, 7, 5, 5, 3, 3, true},     // bottom-right corner
      {6, 5, 5, 5, 3, 3, true},     // top row
      {6, 7, 5, 5, 3, 3, true},     // bottom row
      {5, 6, 5, 5, 3, 3, true},     // left column
      {7, 6, 5, 5, 3, 3, true},     // right column
      {8, 5, 5, 5, 3, 3, false},    // right of the top row
      {4, 7, 5, 5, 3, 3, false},    // left of the bottom row
      {5, 8, 5, 5, 3, 3, false},    // below the left column
      {6, 4, 5, 5, 3, 3, false},    // above the top row
      {10, 3, 1, 1, 20, 10, false}, // inside a large rectangle
      {20, 3, 1, 1, 20, 10, true},  // its right column
      {3, 10, 1, 1, 20, 10, true},  // its bottom row
      {32767, 1, 32760, 1, 10, 1, true},  // reaches past the 16-bit range
      {32767, 1, 32767, 1, 1, 1, true},
  };
  for (const Case& c : cases) {
    // In the row with left 32760 and width 10, the right edge is 32769, beyond int16_t, so the
    // helper has to compute it in a wider type to find x 32767 on the border.
    EXPECT_EQ(OnRectBorder(c.x, c.y, c.left, c.top, c.width, c.height), c.expected)
        << "(" << c.x << "," << c.y << ") in " << c.left << "," << c.top << " " << c.width
        << "x" << c.height;
  }
}

}  // namespace
}  // namespace tamsel
