// Whole duplications: source, targets, the counter on row 1, the checks that
// protect a target, and the choice menu after a batch.
#include "run_fixture.h"

namespace tamsel {
namespace {

class DuplicationTest : public RunTest {
 protected:
  // At a prompt: the diskette goes into drive A, then the keys are typed.
  void InsertThen(const char* prompt, std::vector<uint8_t> image, std::string keys,
                  uint8_t drive = 1) {
    When(prompt, [this, image = std::move(image), keys, drive] {
      sys.InsertDisk(drive, image);
      sys.Type(keys);
    });
  }
  // Column and row of the first cell of a text on the screen; 0, 0 if absent.
  std::pair<int, int> Find(const std::string& text) const {
    const int length = int(text.size());
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column + length - 1 <= 80; ++column) {
        if (sys.TextAt(column, row, length) == text) return {column, row};
      }
    }
    return {0, 0};
  }
  // At a prompt: what the drive holds now (the target written last) is kept.
  void KeepDiskThen(const char* prompt, std::vector<std::vector<uint8_t>>& kept,
                    std::vector<uint8_t> next, std::string keys) {
    When(prompt, [this, &kept, next = std::move(next), keys] {
      kept.push_back(sys.DiskImage(1));
      sys.InsertDisk(1, next);
      sys.Type(keys);
    });
  }
};

TEST_F(DuplicationTest, ThreeCopiesCountDownOnRowOneAndMatchTheSource) {
  const auto source = FormattedDisk(Floppy144, 1);
  std::vector<std::vector<uint8_t>> targets;
  std::vector<std::string> rowOne;
  When(SourcePrompt, [&] {
    rowOne.push_back(Trimmed(1));
    sys.InsertDisk(1, source);
    sys.Type("o");
  });
  for (int i = 0; i < 3; ++i) {
    When(TargetPrompt, [&, i] {
      rowOne.push_back(Trimmed(1));
      if (i > 0) targets.push_back(sys.DiskImage(1));
      sys.InsertDisk(1, FormattedDisk(Floppy144, uint8_t(10 + i)));
      sys.Type("o");
    });
  }
  When(ChoiceTitle, [&] {
    targets.push_back(sys.DiskImage(1));
    sys.Type("C");
  });
  EXPECT_EQ(Run({"A:", "3"}), 0);
  EXPECT_EQ(rowOne, (std::vector<std::string>{"Copies requested: 3", "Copies remaining 3",
                                              "Copies remaining 2", ""}));
  ASSERT_EQ(targets.size(), 3u);
  for (const auto& target : targets) EXPECT_TRUE(target == source);
  EXPECT_TRUE(sys.ReadHostFile(SwapFileName) == source) << "the swap file stays";
  EXPECT_FALSE(SwapFileOpen);
  EXPECT_EQ(CopiesRequested, 1);
}

TEST_F(DuplicationTest, EveryDisketteTypeIsCopied) {
  for (const Geometry& g : {Floppy360, Floppy720, Floppy12, Floppy288}) {
    SCOPED_TRACE(g.totalSectors);
    const auto source = FormattedDisk(g, 3);
    InsertThen(SourcePrompt, source, "o", 2);
    InsertThen(TargetPrompt, FormattedDisk(g, 4), "o", 2);
    When(ChoiceTitle, "C");
    EXPECT_EQ(Run({"B"}), 0);
    EXPECT_TRUE(sys.DiskImage(2) == source);
    EXPECT_EQ(sys.ReadHostFile(SwapFileName).size(), size_t{g.totalSectors} * 512);
  }
}

TEST_F(DuplicationTest, ATargetOfAnotherSizeIsRefusedAndNothingWritten) {
  const auto blank720 = FormattedDisk(Floppy720, 5);
  InsertThen(SourcePrompt, FormattedDisk(Floppy144, 1), "o");
  InsertThen(TargetPrompt, blank720, "o");
  When(SizeError, [&] {
    EXPECT_TRUE(Shows(" Error "));
    EXPECT_TRUE(Shows("Either the disk drive is not ready or you have"));
    sys.Key(13, scan::Enter);
  });
  When(ChoiceTitle, "C");
  EXPECT_EQ(Run({}), 0);
  EXPECT_TRUE(sys.DiskImage(1) == blank720);
}

TEST_F(DuplicationTest, AnEmptyTargetDriveIsRefusedAndTheBatchGoesOn) {
  const auto source = FormattedDisk(Floppy144, 1);
  InsertThen(SourcePrompt, source, "o");
  When(TargetPrompt, [&] {
    sys.EjectDisk(1);
    sys.Type("o");
  });
  WhenKey(SizeError, 13, scan::Enter);
  InsertThen(TargetPrompt, FormattedDisk(Floppy144, 2), "o");
  When(ChoiceTitle, "C");
  EXPECT_EQ(Run({"A", "2"}), 0);
  EXPECT_TRUE(sys.DiskImage(1) == source);
}

TEST_F(DuplicationTest, ATargetDriveThatStopsAnsweringAfterTheSizeCheckAsksRetryOrAbort) {
  const auto source = FormattedDisk(Floppy144, 1);
  const auto blank = FormattedDisk(Floppy144, 2);
  auto pulledAfterMeasuring = [&](int times) {
    return [&, times] {
      sys.InsertDisk(1, blank);
      sys.FailReadinessTests(times);
      sys.Type("o");
    };
  };
  // Retry until the drive answers again: the target is written.
  InsertThen(SourcePrompt, source, "o");
  When(TargetPrompt, pulledAfterMeasuring(2));
  for (int i = 0; i < 2; ++i) {
    When("Drive not ready.", [&] {
      EXPECT_TRUE(Shows(" Recommend (A)bort "));
      sys.Type("r");
    });
  }
  When(ChoiceTitle, "C");
  EXPECT_EQ(Run({}), 0);
  EXPECT_TRUE(sys.DiskImage(1) == source);

  // Abort: the program ends, nothing is written and the swap file is whole.
  InsertThen(SourcePrompt, source, "o");
  When(TargetPrompt, pulledAfterMeasuring(1));
  When("Drive not ready.", "a");
  EXPECT_EQ(Run({}), 2);
  EXPECT_TRUE(sys.DiskImage(1) == blank);
  EXPECT_TRUE(sys.ReadHostFile(SwapFileName) == source);
  EXPECT_FALSE(SwapFileOpen);
}

TEST_F(DuplicationTest, ATargetHoldingFilesIsOnlyOverwrittenAfterTheWarning) {
  struct Case {
    const char* name;
    std::string entry;
    uint8_t attribute;
    bool warns;
  };
  const Case cases[] = {
      {"file", "README  TXT", 0x20, true},
      {"hidden system file", "IO      SYS", 0x07, true},
      {"subdirectory", "DATA       ", 0x10, true},
      {"volume label only", "BACKUP 1   ", 0x08, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto source = FormattedDisk(Floppy144, 1);
    auto used = FormattedDisk(Floppy144, 2);
    AddRootEntry(used, Floppy144, 0, c.entry, c.attribute);
    InsertThen(SourcePrompt, source, "o");
    InsertThen(TargetPrompt, used, "o");
    if (c.warns) {
      When(Overwrite, [&] {
        EXPECT_TRUE(Shows("Warning"));
        EXPECT_TRUE(Shows("Overwrite?"));
        sys.Key(13, scan::Enter);  // Yes is selected
      });
    }
    When(ChoiceTitle, "C");
    EXPECT_EQ(Run({}), 0);
    EXPECT_TRUE(sys.DiskImage(1) == source);
  }
}

TEST_F(DuplicationTest, NoToTheWarningAsksForAnotherTarget) {
  const auto source = FormattedDisk(Floppy144, 1);
  auto used = FormattedDisk(Floppy144, 2);
  AddRootEntry(used, Floppy144, 0, "LETTER  DOC", 0x20);
  std::vector<uint8_t> keptUsed;
  InsertThen(SourcePrompt, source, "o");
  InsertThen(TargetPrompt, used, "o");
  WhenKey(Overwrite, 27, scan::Esc);  // Esc answers No
  When(TargetPrompt, [&] {
    keptUsed = sys.DiskImage(1);
    sys.InsertDisk(1, FormattedDisk(Floppy144, 3));
    sys.Type("o");
  });
  When(ChoiceTitle, "C");
  EXPECT_EQ(Run({}), 0);
  EXPECT_TRUE(keptUsed == used) << "the refused diskette is untouched";
  EXPECT_TRUE(sys.DiskImage(1) == source);
}

TEST_F(DuplicationTest, OverwriteYesWritesOverFilesWithoutAQuestion) {
  const auto source = FormattedDisk(Floppy144, 1);
  auto used = FormattedDisk(Floppy144, 2);
  AddRootEntry(used, Floppy144, 0, "README  TXT", 0x20);
  InsertThen(SourcePrompt, source, "o");
  InsertThen(TargetPrompt, used, "o");
  When(ChoiceTitle, "C");
  EXPECT_EQ(Run({"A:", "1", "OVERWRITE=YES"}), 0);
  EXPECT_TRUE(sys.DiskImage(1) == source);
}

TEST_F(DuplicationTest, QuitAtAPromptEndsTheProgram) {
  // At the source prompt.
  When(SourcePrompt, "q");
  EXPECT_EQ(Run({}), 0);
  EXPECT_TRUE(sys.ReadHostFile(SwapFileName).empty()) << "nothing was read";

  // At the target prompt: the swap file stays for a later run.
  const auto source = FormattedDisk(Floppy144, 1);
  const auto blank = FormattedDisk(Floppy144, 2);
  InsertThen(SourcePrompt, source, "o");
  InsertThen(TargetPrompt, blank, "Q");
  EXPECT_EQ(Run({}), 0);
  EXPECT_TRUE(sys.DiskImage(1) == blank);
  EXPECT_TRUE(sys.ReadHostFile(SwapFileName) == source);
  EXPECT_FALSE(SwapFileOpen);
}

TEST_F(DuplicationTest, TheSourcePromptComesBackUntilTheDriveAnswers) {
  const auto source = FormattedDisk(Floppy144, 1);
  When(SourcePrompt, "o");  // no diskette in the drive
  InsertThen(SourcePrompt, std::vector<uint8_t>(1474560, 0), "o");  // not formatted
  InsertThen(SourcePrompt, source, "o");
  InsertThen(TargetPrompt, FormattedDisk(Floppy144, 2), "o");
  When(ChoiceTitle, "C");
  EXPECT_EQ(Run({}), 0);
  EXPECT_TRUE(sys.DiskImage(1) == source);
}

TEST_F(DuplicationTest, ASourceOfAnUnknownSizeHaltsTheProgram) {
  // Two sectors a cluster on a 1.44M diskette: 1457152 bytes, which lies
  // among the known sizes but is none of them.
  auto foreign = FormattedDisk(Floppy144, 1);
  foreign[13] = 2;
  // A 2.88M geometry with more sectors than any diskette type.
  auto huge = FormattedDisk(Floppy288, 1);
  huge[19] = 0x80;
  huge[20] = 0x25;  // 9600 sectors
  huge.resize(9600 * 512);
  for (const auto& image : {foreign, huge}) {
    InsertThen(SourcePrompt, image, "o");
    When("Program halted - Unsupported drive type . . .", [&] { sys.Key(13, scan::Enter); });
    EXPECT_EQ(Run({}), 2);
    EXPECT_TRUE(sys.ReadHostFile(SwapFileName).empty());
  }
}

TEST_F(DuplicationTest, ChoiceMenuMakesOneMoreCopy) {
  const auto source = FormattedDisk(Floppy144, 1);
  std::vector<std::vector<uint8_t>> targets;
  InsertThen(SourcePrompt, source, "o");
  When(TargetPrompt, [&] {
    EXPECT_EQ(Trimmed(1), "") << "a batch of one clears the counter at once";
    sys.InsertDisk(1, FormattedDisk(Floppy144, 2));
    sys.Type("o");
  });
  When(ChoiceTitle, [&] {
    EXPECT_TRUE(Shows("Make (1) more copy"));
    EXPECT_TRUE(Shows("Make new source disk"));
    EXPECT_TRUE(Shows("Exit to Main Menu"));
    sys.Type("A");
  });
  KeepDiskThen(TargetPrompt, targets, FormattedDisk(Floppy144, 3), "o");
  // The menu comes back on the item the last dialog chose: Ok at the target
  // prompt was button 1, so Enter asks for one more target.
  When(ChoiceTitle, [&] {
    targets.push_back(sys.DiskImage(1));
    sys.Key(13, scan::Enter);
  });
  When(TargetPrompt, "q");
  EXPECT_EQ(Run({}), 0);
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_TRUE(targets[0] == source);
  EXPECT_TRUE(targets[1] == source);
  EXPECT_EQ(ExtraCopies, 2);
}

TEST_F(DuplicationTest, ANewSourceAfterABatchOfFourAsksForFourTargetsAgain) {
  const auto first = FormattedDisk(Floppy144, 1);
  const auto second = FormattedDisk(Floppy720, 2);
  std::vector<std::vector<uint8_t>> targets;
  InsertThen(SourcePrompt, first, "o");
  for (int i = 0; i < 4; ++i) {
    KeepDiskThen(TargetPrompt, targets, FormattedDisk(Floppy144, 20), "o");
  }
  When(ChoiceTitle, [&] {
    targets.push_back(sys.DiskImage(1));
    sys.Type("B");
  });
  When(SourcePrompt, [&] {
    EXPECT_EQ(Trimmed(1), "Copies requested: 4");
    sys.InsertDisk(1, second);
    sys.Type("o");
  });
  std::vector<std::string> rowOne;
  for (int i = 0; i < 4; ++i) {
    When(TargetPrompt, [&, i] {
      rowOne.push_back(Trimmed(1));
      if (i > 0) targets.push_back(sys.DiskImage(1));
      sys.InsertDisk(1, FormattedDisk(Floppy720, 21));
      sys.Type("o");
    });
  }
  When(ChoiceTitle, [&] {
    targets.push_back(sys.DiskImage(1));
    sys.Type("C");
  });
  EXPECT_EQ(Run({"A:", "4"}), 0);
  // The first capture is the source diskette still in the drive.
  ASSERT_EQ(targets.size(), 9u);
  EXPECT_TRUE(targets[0] == first);
  for (int i = 1; i <= 4; ++i) EXPECT_TRUE(targets[size_t(i)] == first) << i;
  for (int i = 5; i <= 8; ++i) EXPECT_TRUE(targets[size_t(i)] == second) << i;
  EXPECT_EQ(rowOne, (std::vector<std::string>{"Copies remaining 4", "Copies remaining 3",
                                              "Copies remaining 2", ""}));
}

TEST_F(DuplicationTest, TheChoiceMenuTakesTheSettingsColoursOnlyOnAColourDisplay) {
  // Each colour field its own attribute, so that every cell tells its field.
  std::vector<uint8_t> settings(103, 0);
  const uint8_t fields[] = {0x31, 0x32, 0x53, 0x34, 0x35, 0x56, 0x17};
  for (size_t i = 0; i < 7; ++i) settings[i * 2] = fields[i];
  struct Case {
    const char* name;
    DisplaySetup display;
    uint8_t bar, hotBar, text, hot, frame;
  };
  const Case cases[] = {
      // Bar: select colour, its letter the accent colour; items: panel colour,
      // their letters the highlight colour; frame: box colour.
      {"colour", DisplaySetup::VgaColour(), 0x56, 0x53, 0x31, 0x34, 0x32},
      {"monochrome", DisplaySetup::Mda(), 0x70, 0x70, 0x0F, 0x0F, 0x0F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sys.Display() = c.display;
    sys.WriteHostFile("WQ.INI", settings);
    InsertThen(SourcePrompt, FormattedDisk(Floppy144, 1), "o");
    InsertThen(TargetPrompt, FormattedDisk(Floppy144, 2), "o");
    When(ChoiceTitle, [&] {
      const auto [titleColumn, titleRow] = Find(ChoiceTitle);
      const auto [moreColumn, moreRow] = Find("A Make (1) more copy");
      const auto [exitColumn, exitRow] = Find("C Exit to Main Menu");
      ASSERT_NE(titleRow * moreRow * exitRow, 0);
      EXPECT_EQ(sys.AttrAt(titleColumn, titleRow), c.hot) << "title";
      EXPECT_EQ(sys.AttrAt(moreColumn + 2, moreRow), c.text) << "item";
      EXPECT_EQ(sys.AttrAt(moreColumn, moreRow), c.hot) << "item letter";
      // The bar starts on the last item.
      EXPECT_EQ(sys.AttrAt(exitColumn + 2, exitRow), c.bar) << "bar";
      EXPECT_EQ(sys.AttrAt(exitColumn, exitRow), c.hotBar) << "letter on the bar";
      EXPECT_EQ(sys.TextAt(2, titleRow, 1), "│");
      EXPECT_EQ(sys.AttrAt(2, titleRow), c.frame) << "frame";
      sys.Type("C");
    });
    EXPECT_EQ(Run({}), 0);
  }
}

// The spinner turns at the statistics' asterisk, a frame every 30 ms or so,
// while the menu waits; a key is answered at once, not after a round of
// frames.
TEST_F(DuplicationTest, TheSpinnerTurnsWhereTheStatisticsLeftTheirAsterisk) {
  InsertThen(SourcePrompt, FormattedDisk(Floppy144, 1), "o");
  InsertThen(TargetPrompt, FormattedDisk(Floppy144, 2), "o");
  std::string seen;
  for (int frame = 0; frame < 5; ++frame) {
    When(ChoiceTitle, [&] {
      seen += static_cast<char>(sys.CharAt(25, 23));
      EXPECT_EQ(sys.AttrAt(25, 23), 0x1F);
      sys.Pause(30);
    });
  }
  uint64_t typed = 0;
  When(ChoiceTitle, [&] {
    typed = sys.Milliseconds();
    sys.Type("A");
  });
  When(TargetPrompt, [&] {
    EXPECT_LT(sys.Milliseconds() - typed, 30u) << "the key waited behind the spinner";
    seen += static_cast<char>(sys.CharAt(25, 23));
    sys.Type("q");
  });
  EXPECT_EQ(Run({}), 0);
  // Each wait of 30 ms (and the pass that ends it) moves the spinner on by
  // a frame or two, in order; the asterisk is back for the next copy.
  const std::string frames = "|/-\\";
  ASSERT_EQ(seen.size(), 6u) << seen;
  for (size_t i = 1; i < 5; ++i) {
    const size_t before = frames.find(seen[i - 1]), now = frames.find(seen[i]);
    ASSERT_NE(before, std::string::npos) << seen;
    ASSERT_NE(now, std::string::npos) << seen;
    const size_t step = (now + 4 - before) % 4;
    EXPECT_TRUE(step == 1 || step == 2) << seen;
  }
  EXPECT_EQ(seen[5], '*');
}

}  // namespace
}  // namespace tamsel
