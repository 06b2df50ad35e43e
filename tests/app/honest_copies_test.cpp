// Copies that are right or say so: Retry repeats the step that failed,
// Ignore goes on and the copy is counted incomplete, every chunk keeps its
// place in the swap file, VERIFY=YES reads each target back, and the summary
// at the end tells what the copies came to.
#include "run_fixture.h"

namespace tamsel {
namespace {

class HonestCopiesTest : public CopyTest {
 protected:
  static size_t Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    size_t sectors = 0;
    for (size_t at = 0; at < a.size(); at += 512) {
      if (!std::equal(a.begin() + at, a.begin() + at + 512, b.begin() + at)) ++sectors;
    }
    return sectors;
  }
};

// Retry repeats the failed step for the same chunk: the copy ends up whole
// and shows the statistics of a good copy. A target write given up with
// Ignore leaves the copy incomplete, and the box and the summary say so.
TEST_F(HonestCopiesTest, RetryMendsAFailedTargetWriteAndIgnoreLeavesItIncomplete) {
  for (const char* answer : {"r", "i"}) {
    SCOPED_TRACE(answer);
    const bool retry = answer[0] == 'r';
    SourceThen();
    int resets = 0;
    TargetThen([&] {
      resets = sys.Resets(0);
      sys.FailDiskWrites(1, dos::DiskBadSectors, 1);
    });
    When("Disk has bad Sectors.", [&, answer] {
      EXPECT_EQ(sys.Resets(0) - resets, 1) << "the drive lets go of the diskette while the box is up";
      sys.Type(answer);
    });
    ChoiceThenEnd([&] {
      EXPECT_EQ(Shows("INCOMPLETE: 120 sectors not written"), !retry) << Screen();
    });
    EXPECT_EQ(Run({}), retry ? 0 : 2);
    EXPECT_EQ(Differing(target, master), retry ? 0u : 120u);
    EXPECT_EQ(CopiesWritten, 1);
    EXPECT_EQ(CopiesIncomplete, retry ? 0 : 1);
    EXPECT_NE(sys.StandardOutput().find(retry ? "1 copy written, 0 verified, 0 incomplete."
                                              : "1 copy written, 0 verified, 1 incomplete."),
              std::string::npos)
        << sys.StandardOutput();
  }
}

// Each target is made durable by one flush when its last chunk is written.
// A flush that fails leaves the whole write uncertain: Retry writes every
// chunk again and flushes again; Ignore counts every sector as not written.
TEST_F(HonestCopiesTest, AFailedFlushWritesTheWholeTargetAgainOrLeavesItIncomplete) {
  for (const char* answer : {"r", "i"}) {
    SCOPED_TRACE(answer);
    const bool retry = answer[0] == 'r';
    SourceThen();
    int writesBefore = 0;
    TargetThen([&] {
      writesBefore = sys.DiskWrites();
      sys.FailDiskResets(1, dos::DiskBadSectors);
    });
    When("Disk has bad Sectors.", [&, answer] {
      EXPECT_EQ(sys.DiskWrites() - writesBefore, 24) << "the flush comes after the last chunk";
      sys.Type(answer);
    });
    ChoiceThenEnd([&] {
      EXPECT_EQ(Shows("INCOMPLETE: 2880 sectors not written"), !retry) << Screen();
    });
    const int resetsBefore = sys.Resets(0);
    EXPECT_EQ(Run({}), retry ? 0 : 2);
    EXPECT_EQ(sys.DiskWrites() - writesBefore, retry ? 48 : 24);
    EXPECT_EQ(sys.Resets(0) - resetsBefore, retry ? 3 : 2) << "the source's pass and each flush";
    EXPECT_EQ(Differing(target, master), 0u);
    EXPECT_EQ(CopiesIncomplete, retry ? 0 : 1);
  }
}

// A flush that failed when the drive let go of the diskette for an error box
// is not forgotten: the flush at the end reports it, and Retry writes the
// whole target again.
TEST_F(HonestCopiesTest, AFlushThatFailedBeforeAnErrorBoxIsReportedAtTheEnd) {
  SourceThen();
  int writesBefore = 0;
  TargetThen([&] {
    writesBefore = sys.DiskWrites();
    sys.FailDiskWrites(1, dos::DiskBadSectors, 1);
    sys.FailDiskResets(1, dos::DiskWriteProtected);
  });
  When("Disk has bad Sectors.", "r");
  When("Not able to write data", "r");
  ChoiceThenEnd([&] { EXPECT_FALSE(Shows("INCOMPLETE")); });
  EXPECT_EQ(Run({}), 0);
  EXPECT_EQ(sys.DiskWrites() - writesBefore, 25 + 24) << "one chunk again, then the whole target";
  EXPECT_EQ(Differing(target, master), 0u);
}

// A swap-file transfer that comes up short is a read or write error; after
// Retry every later chunk still lands at its own place, so nothing shifts.
TEST_F(HonestCopiesTest, AShortSwapFileTransferWithRetryShiftsNothing) {
  struct Case {
    const char* name;
    bool duringRead;  // the swap file is written while the source is read
    const char* message;
  };
  for (const Case& c : {Case{"short write", true, "Disk Write Error"},
                        Case{"short read", false, "Disk Read Error"}}) {
    SCOPED_TRACE(c.name);
    When(SourcePrompt, [&] {
      sys.InsertDisk(1, master);
      if (c.duringRead) sys.ShortenBlockWrite(5);
      sys.Type("o");
    });
    if (c.duringRead) When(c.message, "r");
    TargetThen([&] {
      if (!c.duringRead) sys.ShortenBlockRead(7);
    });
    if (!c.duringRead) When(c.message, "r");
    ChoiceThenEnd();
    EXPECT_EQ(Run({}), 0);
    EXPECT_EQ(Differing(target, master), 0u);
    EXPECT_TRUE(sys.ReadHostFile(SwapFileName) == master);
  }
}

// A write that the drive reports done without writing is caught by reading
// the target back; Retry writes the chunk again and the copy is verified.
// Ignore leaves it incomplete.
TEST_F(HonestCopiesTest, VerifyCatchesALostWriteAndRetryMendsIt) {
  for (const char* answer : {"r", "i"}) {
    SCOPED_TRACE(answer);
    const bool retry = answer[0] == 'r';
    SourceThen();
    // The second chunk never reaches the diskette.
    TargetThen([this] { sys.FailDiskWrites(1, 0, 1); });
    When("Verify failed at sector 120:", [&, answer] {
      EXPECT_TRUE(Shows("120 sectors differ or cannot be read back."));
      sys.Type(answer);
    });
    ChoiceThenEnd([&] {
      EXPECT_EQ(Shows("Verified"), retry);
      EXPECT_EQ(Shows("INCOMPLETE: 120 sectors not written"), !retry);
      EXPECT_TRUE(Shows("Copying swap file to 1.44M diskette")) << "the title is back";
    });
    EXPECT_EQ(Run({"A:", "1", "VERIFY=YES"}), retry ? 0 : 2);
    EXPECT_EQ(Differing(target, master), retry ? 0u : 120u);
    EXPECT_EQ(CopiesVerified, retry ? 1 : 0);
  }
}

}  // namespace
}  // namespace tamsel
