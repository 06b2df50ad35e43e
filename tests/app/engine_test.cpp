// The copy engine in whole runs: read and write errors, the statistics of
// the write, and the DOITAGAIN runs from an earlier swap file.
#include "run_fixture.h"

namespace tamsel {
namespace {

// Tests whole runs through RunTest, with a helper that answers the source prompt the same way each
// time.
class EngineTest : public RunTest {
 protected:
  void SourceThen(const std::vector<uint8_t>& source) {
    When(SourcePrompt, [this, source] {
      sys.InsertDisk(1, source);
      sys.Type("o");
    });
  }
};

TEST_F(EngineTest, AReadErrorIgnoredLeavesZerosOnlyWhereNothingWasRead) {
  const auto source = FormattedDisk(Floppy144, 1);
  When(SourcePrompt, [&] {
    sys.InsertDisk(1, source);
    // Makes sector 130 of the source fail with the bad-sectors code, so the box offers Ignore.
    sys.SetBadSector(1, 130, false, dos::DiskBadSectors);
    sys.Type("o");
  });
  When("Disk has bad Sectors.", [&] {
    EXPECT_TRUE(Shows(" Recommend (A)bort "));
    EXPECT_TRUE(Shows("Abort"));
    EXPECT_TRUE(Shows("Retry"));
    EXPECT_TRUE(Shows("Ignore"));
    sys.Type("i");
  });
  When(TargetPrompt, "q");
  EXPECT_EQ(Run({}), 0);
  auto expected = source;
  // Only the 512 bytes of sector 130, from offset 66560, are expected as zeros; every other sector
  // must equal the source.
  std::fill_n(expected.begin() + 130 * 512, 512, uint8_t{0});
  const auto swap = sys.ReadHostFile(SwapFileName);
  // The size is checked first, so a short swap file fails clearly instead of as a bare mismatch.
  ASSERT_EQ(swap.size(), source.size());
  EXPECT_TRUE(swap == expected);
}

TEST_F(EngineTest, AWriteProtectedTargetWithAbortLeavesTheSwapFileIntact) {
  const auto source = FormattedDisk(Floppy144, 1);
  const auto blank = FormattedDisk(Floppy144, 2);
  SourceThen(source);
  When(TargetPrompt, [&] {
    sys.InsertDisk(1, blank);
    sys.SetWriteProtected(1, true);
    sys.Type("o");
  });
  When("Not able to write data", [&] {
    EXPECT_TRUE(Shows("You must abort..."));
    sys.Type("a");
  });
  EXPECT_EQ(Run({}), 2) << "a copy error ended with Abort";
  // Abort must still close the swap file, and must keep the image already read into it.
  EXPECT_FALSE(SwapFileOpen);
  EXPECT_TRUE(sys.ReadHostFile(SwapFileName) == source);
  EXPECT_TRUE(sys.DiskImage(1) == blank);
}

TEST_F(EngineTest, ASwapFileThatCannotBeCreatedIsReported) {
  // A directory where the swap file should be makes its creation fail with Access Denied.
  sys.MakeDirectory(SwapFileName);
  SourceThen(FormattedDisk(Floppy144, 1));
  When("Access Denied", "a");
  EXPECT_EQ(Run({}), 2);
}

// Another run holds the swap file: the box says so before the swap file is
// made anew from the source, or under DOITAGAIN before it is looked at, and
// the other run's image stays. Retry while it is still held asks again;
// Retry once the other run has ended goes on; Abort ends the run.
TEST_F(EngineTest, ASwapFileInUseByAnotherRunIsLeftToIt) {
  // The first line of the lock-violation message in the error table.
  static constexpr const char* InUse = "The swap file _Temp.%_% is in use:";
  struct Case {
    const char* name;
    bool doItAgain;
    bool retry;
  };
  const Case cases[] = {{"a source read, Retry", false, true},
                        {"a source read, Abort", false, false},
                        {"DOITAGAIN, Retry", true, true},
                        {"DOITAGAIN, Abort", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Different seeds give three different images, so the checks can tell the images apart.
    const auto others = FormattedDisk(Floppy144, 5);
    const auto source = FormattedDisk(Floppy144, 1);
    const auto blank = FormattedDisk(Floppy144, 2);
    sys.WriteHostFile(SwapFileName, others);
    sys.SetHeldElsewhere(SwapFileName);
    sys.InsertDisk(1, blank);
    // DOITAGAIN skips the source prompt, so only the other cases answer it.
    if (!c.doItAgain) SourceThen(source);
    When(InUse, [&] {
      EXPECT_TRUE(Shows("another copy run is using it."));
      EXPECT_FALSE(Shows(TargetPrompt));
      EXPECT_TRUE(sys.ReadHostFile(SwapFileName) == others);
      sys.Type(c.retry ? "r" : "a");
    });
    if (c.retry) {
      // The second time the box shows, the hold is released before Retry, and the run goes on to
      // the target.
      When(InUse, [&] {
        sys.SetHeldElsewhere(SwapFileName, false);
        sys.Type("r");
      });
      When(TargetPrompt, [&] {
        sys.InsertDisk(1, blank);
        sys.Type("o");
      });
      When(ChoiceTitle, "C");
    }
    std::vector<std::string> parameters{"A:", "1"};
    if (c.doItAgain) parameters.push_back("DOITAGAIN");
    EXPECT_EQ(Run(parameters), c.retry ? 0 : 2) << "Abort ends a run that copied nothing";
    // Retry in the source case gives source in both swap file and drive, and under DOITAGAIN gives
    // the other run's image in both. Abort keeps the other run's file, and the drive keeps
    // whatever disk went in last.
    const auto& copied = c.doItAgain ? others : source;
    EXPECT_TRUE(sys.ReadHostFile(SwapFileName) == (c.retry ? copied : others));
    EXPECT_TRUE(sys.DiskImage(1) == (c.retry ? copied : c.doItAgain ? blank : source));
  }
}

TEST_F(EngineTest, TheStatisticsShowTheTimeOfTheWrite) {
  struct Case {
    uint32_t extraMs;  // spent in the interrupt question during the write
    const char* seconds;
    const char* perHour;
  };
  // 30000 ms gives 30 seconds and 3600/30 = 120 disks per hour. 7000 ms gives 7 seconds and 3600/7
  // = 514.3, shown as 514. With 0 ms the statistic lines stay blank.
  const Case cases[] = {{30000, "30", "120"}, {7000, "7", "514"}, {0, nullptr, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extraMs);
    SourceThen(FormattedDisk(Floppy144, 1));
    When(TargetPrompt, [&] {
      sys.InsertDisk(1, FormattedDisk(Floppy144, 2));
      // The clock is set just before Ok, so the write's start time is known.
      sys.SetTime(10, 0, 0);
      sys.Type("o");
      if (c.extraMs > 0) {
        // The "x" comes after Pause(5), during the write, and brings up the "User interrupted"
        // question.
        sys.Pause(5);
        sys.Type("x");
      }
    });
    if (c.extraMs > 0) {
      When("User interrupted", [&] {
        // The clock moves while the question is open, so that time is counted in the write time.
        sys.Advance(c.extraMs);
        sys.Key(27, scan::Esc);
      });
    }
    When(ChoiceTitle, [&] {
      EXPECT_EQ(sys.TextAt(19, 18, 2), "┌─");
      EXPECT_EQ(sys.AttrAt(19, 18), 0x1F);
      if (c.seconds != nullptr) {
        // The time line is searched for anywhere in row 19 rather than at a fixed column.
        EXPECT_NE(sys.RowText(19).find(std::string("  Floppy Disk Time : ") + c.seconds + " Seconds"),
                  std::string::npos);
        EXPECT_EQ(sys.TextAt(25, 21, 21 + int(strlen(c.perHour))),
                  std::string("* Disks Per Hour   : ") + c.perHour);
        EXPECT_EQ(sys.TextAt(26, 23, 32), " Based on actual disk write time");
      } else {
        // Without a write time, the same places hold only spaces.
        EXPECT_EQ(sys.TextAt(25, 19, 30), std::string(30, ' '));
        EXPECT_EQ(sys.TextAt(25, 21, 30), std::string(30, ' '));
        EXPECT_EQ(sys.TextAt(26, 23, 32), std::string(32, ' '));
      }
      sys.Type("C");
    });
    EXPECT_EQ(Run({}), 0);
  }
}

TEST_F(EngineTest, DoItAgainWritesTargetsFromTheSwapFile) {
  const auto image = FormattedDisk(Floppy144, 7);
  // A swap file left by an earlier run is the only source under DOITAGAIN.
  sys.WriteHostFile(SwapFileName, image);
  std::vector<std::vector<uint8_t>> targets;
  When(TargetPrompt, [&] {
    EXPECT_FALSE(Shows(SourcePrompt));
    EXPECT_TRUE(Shows("Copying 1.44M diskette to swap file"));
    EXPECT_TRUE(Shows("0%"));
    EXPECT_EQ(Trimmed(1), "Copies remaining 2");
    sys.InsertDisk(1, FormattedDisk(Floppy144, 2));
    sys.Type("o");
  });
  When(TargetPrompt, [&] {
    // Each target is captured at the next prompt, before the next disk replaces it.
    targets.push_back(sys.DiskImage(1));
    sys.InsertDisk(1, FormattedDisk(Floppy144, 3));
    sys.Type("o");
  });
  When(ChoiceTitle, [&] {
    targets.push_back(sys.DiskImage(1));
    sys.Type("C");
  });
  // A switch after DOITAGAIN still counts.
  EXPECT_EQ(Run({"A:", "2", "DOITAGAIN", "SOUNDON=NO", "DOITAGAIN"}), 0);
  // SOUNDON=NO turns sound off, so no tone may sound.
  EXPECT_FALSE(SoundOn);
  EXPECT_EQ(sys.Tones().size(), 0u);
  ASSERT_EQ(targets.size(), 2u);
  for (const auto& target : targets) EXPECT_TRUE(target == image);
  EXPECT_TRUE(sys.ReadHostFile(SwapFileName) == image);
}

TEST_F(EngineTest, DoItAgainWritesAWholeImageOfEveryDisketteType) {
  // Each diskette geometry in turn; the trace names it by its sector count.
  for (const Geometry& g : {Floppy360, Floppy720, Floppy12, Floppy144, Floppy288}) {
    SCOPED_TRACE(g.totalSectors);
    const auto image = FormattedDisk(g, 5);
    sys.WriteHostFile(SwapFileName, image);
    sys.InsertDisk(1, FormattedDisk(g, 2));
    When(TargetPrompt, "o");
    std::vector<uint8_t> target;
    When(ChoiceTitle, [&] {
      target = sys.DiskImage(1);
      sys.Type("C");
    });
    EXPECT_EQ(Run({"A:", "1", "DOITAGAIN"}), 0);
    // The whole target must equal the swap file, not just its start.
    EXPECT_TRUE(target == image);
  }
}

TEST_F(EngineTest, DoItAgainWithoutASwapFileEndsAfterTheError) {
  // Retry cannot find the file either, so both answers end the run.
  for (const char* answer : {"a", "r"}) {
    SCOPED_TRACE(answer);
    When("File not Found.", answer);
    EXPECT_EQ(Run({"A:", "2", "DOITAGAIN"}), 2) << "nothing could be copied";
  }
}

TEST_F(EngineTest, DoItAgainRefusesASwapFileThatIsNoWholeImage) {
  const auto blank = FormattedDisk(Floppy144, 2);
  // Cut short by an abort, the DOS size of a diskette, and an empty file.
  for (size_t size : {size_t{61440}, size_t{1457664}, size_t{0}}) {
    SCOPED_TRACE(size);
    // 0xAB filling makes any write to the target visible against the blank.
    sys.WriteHostFile(SwapFileName, std::vector<uint8_t>(size, 0xAB));
    sys.InsertDisk(1, blank);
    WhenKey("Program halted - Unsupported drive type . . .", 13, scan::Enter);
    EXPECT_EQ(Run({"A:", "1", "DOITAGAIN"}), 2);
    // A refused image must leave the target untouched.
    EXPECT_TRUE(sys.DiskImage(1) == blank);
  }
}

}  // namespace
}  // namespace tamsel
