// A source diskette with unreadable sectors copied all the way onto a target:
// Retry in each chunk's error box goes on, and the target ends up holding
// zeros in exactly the sectors that could not be read and the source
// everywhere else, however the bad sectors fall on the chunks.
#include <algorithm>
#include <set>

#include "run_fixture.h"

namespace tamsel {
namespace {

class BadSectorTest : public RunTest {};

bool AllZero(const std::vector<uint8_t>& image, uint16_t sector) {
  const auto begin = image.begin() + size_t{sector} * 512;
  return std::all_of(begin, begin + 512, [](uint8_t b) { return b == 0; });
}

TEST_F(BadSectorTest, TheCopyHoldsZerosExactlyWhereTheSourceCouldNotBeRead) {
  struct Case {
    const char* name;
    Geometry geometry;
    std::vector<uint16_t> bad;
    uint16_t code;
    const char* message;
  };
  const Case cases[] = {
      // The last sector of one chunk and the first of the next: two boxes.
      {"across a chunk boundary", Floppy144, {119, 120}, dos::DiskBadSectors,
       "Disk has bad Sectors."},
      // Neighbours and a far one in the same chunk: one box for the chunk.
      {"several in one chunk", Floppy144, {1000, 1001, 1079}, dos::DiskCrcError,
       "Disk has bad Clusters."},
      // The very last sector of a 2.88M diskette, and one in its first chunk.
      {"first and last chunk", Floppy288, {40, 5759}, dos::DiskSectorNotFound,
       "Disk has bad Clusters."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto source = FormattedDisk(c.geometry, 9);
    for (uint16_t s : c.bad) ASSERT_FALSE(AllZero(source, s)) << "the fixture must tell zeros apart";
    std::set<uint16_t> chunks;
    for (uint16_t s : c.bad) chunks.insert(static_cast<uint16_t>(s / 120));

    When(SourcePrompt, [&] {
      sys.InsertDisk(1, source);
      for (uint16_t s : c.bad) sys.SetBadSector(1, s, false, c.code);
      sys.Type("o");
    });
    // Retry reads the chunk again and meets the same sectors; Ignore keeps
    // what can be read.
    for (size_t i = 0; i < chunks.size(); ++i) {
      When(c.message, [&] {
        EXPECT_TRUE(Shows(" Recommend (A)bort "));
        EXPECT_TRUE(Shows("Ignore"));
        sys.Type("r");
      });
      When(c.message, "i");
    }
    std::vector<uint8_t> target;
    When(TargetPrompt, [&] {
      sys.InsertDisk(1, FormattedDisk(c.geometry, 4));
      sys.Type("o");
    });
    When(ChoiceTitle, [&] {
      target = sys.DiskImage(1);
      EXPECT_TRUE(Shows(std::to_string(c.bad.size()) + " source sectors unreadable")) << Screen();
      sys.Type("C");
    });
    EXPECT_EQ(Run({}), 2) << "a copy of an incomplete image is salvaged";
    EXPECT_NE(sys.StandardOutput().find(std::to_string(c.bad.size()) +
                                        " sectors of the source could not be read"),
              std::string::npos)
        << sys.StandardOutput();

    auto expected = source;
    for (uint16_t s : c.bad) std::fill_n(expected.begin() + size_t{s} * 512, 512, uint8_t{0});
    ASSERT_EQ(target.size(), source.size());
    for (uint16_t s = 0; s < c.geometry.totalSectors; ++s) {
      const size_t at = size_t{s} * 512;
      if (!std::equal(target.begin() + at, target.begin() + at + 512, expected.begin() + at)) {
        ADD_FAILURE() << "sector " << s << " of the copy is wrong";
      }
    }
    EXPECT_TRUE(sys.ReadHostFile(SwapFileName) == expected) << "the swap file holds the same";
  }
}

}  // namespace
}  // namespace tamsel
