// The help screen and the exit question at the prompts, and where the key
// hook that calls them is installed.
#include "run_fixture.h"

namespace tamsel {
namespace {

class PromptsTest : public RunTest {};

TEST_F(PromptsTest, ExitKeysAtTheSourcePromptAskFirst) {
  struct Key {
    const char* name;
    uint8_t character;
    uint8_t scanCode;
  };
  const Key keys[] = {{"Esc", 27, scan::Esc}, {"Ctrl-C", 3, scan::C}, {"Alt-X", 0, scan::X}};
  for (const Key& key : keys) {
    SCOPED_TRACE(key.name);
    // No: back at the prompt, which still works.
    WhenKey(SourcePrompt, key.character, key.scanCode);
    When(Question, [&] {
      EXPECT_TRUE(Shows("Please Confirm request."));
      sys.Key(27, scan::Esc);  // Esc in the question answers No
    });
    WhenKey(SourcePrompt, key.character, key.scanCode);
    WhenKey(Question, 0, 0x31);  // Alt-N
    // Yes (preselected): the end.
    WhenKey(SourcePrompt, key.character, key.scanCode);
    WhenKey(Question, 13, scan::Enter);
    EXPECT_EQ(Run({}), 0);
  }
}

TEST_F(PromptsTest, HelpShowsOverThePromptAndLeavesItAsItWas) {
  std::vector<uint8_t> before;
  When(SourcePrompt, [&] {
    before = sys.VideoCells();
    sys.ExtendedKey(scan::F1);
  });
  When("Press the any key to exit help . . .", [&] {
    EXPECT_NE(sys.RowText(1).find("Tamsel v2.0b"), std::string::npos);
    EXPECT_EQ(sys.TextAt(5, 2, 71),
              "Tamsel is a one-pass disk duplication program that competely eliminates");
    EXPECT_EQ(sys.TextAt(37, 13, 8), "Examples");
    EXPECT_EQ(sys.TextAt(37, 14, 8), "────────");
    EXPECT_EQ(sys.TextAt(5, 22, 60), "Example: Tamsel B:    ( Makes 1 copy of the disk in drive B)");
    EXPECT_EQ(sys.AttrAt(40, 1), 0x70);
    sys.ExtendedKey(scan::F1);  // F1 in the help closes it
  });
  When(SourcePrompt, [&] {
    EXPECT_TRUE(sys.VideoCells() == before) << "the prompt's screen is back unchanged";
    sys.Type("x");  // the key hook is back: F1 works again, other keys do nothing
    sys.ExtendedKey(scan::F1);
  });
  // Enter closes the help and nothing else: the prompt still waits.
  When("Press the any key", [&] { sys.Key(13, scan::Enter); });
  When(SourcePrompt, "q");
  EXPECT_EQ(Run({}), 0);
}

TEST_F(PromptsTest, HelpAndExitKeysArePlainAtTheTargetPromptsOfABatch) {
  const auto source = FormattedDisk(Floppy144, 1);
  When(SourcePrompt, [&] {
    sys.InsertDisk(1, source);
    sys.Type("o");
  });
  When(TargetPrompt, [&] {
    sys.ExtendedKey(scan::F1);
    sys.Key(27, scan::Esc);
    sys.ExtendedKey(scan::X);
    sys.Key(3, scan::C);
    sys.InsertDisk(1, FormattedDisk(Floppy144, 2));
    sys.Type("o");
  });
  When(TargetPrompt, [&] {
    EXPECT_FALSE(Shows("Press the any key"));
    EXPECT_FALSE(Shows(Question));
    sys.InsertDisk(1, FormattedDisk(Floppy144, 3));
    sys.Type("o");
  });
  When(ChoiceTitle, [&] {
    sys.Key(27, scan::Esc);  // no question in the menu either: the bar goes to Exit
    sys.Key(13, scan::Enter);
  });
  EXPECT_EQ(Run({"A", "2"}), 0);
  EXPECT_TRUE(sys.DiskImage(1) == source);
}

TEST_F(PromptsTest, TheChoicesOfTheMenuRunTheirPromptsUnderTheKeyHookAgain) {
  const auto source = FormattedDisk(Floppy144, 1);
  When(SourcePrompt, [&] {
    sys.InsertDisk(1, source);
    sys.Type("o");
  });
  When(TargetPrompt, [&] {
    sys.InsertDisk(1, FormattedDisk(Floppy144, 2));
    sys.Type("o");
  });
  When(ChoiceTitle, "A");
  WhenKey(TargetPrompt, 0, scan::F1);
  WhenKey("Press the any key", 13, scan::Enter);
  WhenKey(TargetPrompt, 27, scan::Esc);
  WhenKey(Question, 13, scan::Enter);
  EXPECT_EQ(Run({}), 0);
}

TEST_F(PromptsTest, AKeyDuringReadingAsksWhetherToQuit) {
  const auto source = FormattedDisk(Floppy144, 1);
  // No: reading goes on and the copy is whole.
  When(SourcePrompt, [&] {
    sys.InsertDisk(1, source);
    sys.Type("o");
    sys.Pause(3);
    sys.Type("x");
  });
  When("User interrupted . . .", [&] {
    EXPECT_TRUE(Shows("Do you wish to quit?"));
    sys.Key(27, scan::Esc);  // Esc answers No
  });
  When(TargetPrompt, "q");
  EXPECT_EQ(Run({}), 0);
  EXPECT_TRUE(sys.ReadHostFile(SwapFileName) == source);

  // Yes: the end, with the chunks read so far in a closed swap file.
  When(SourcePrompt, [&] {
    sys.InsertDisk(1, source);
    sys.Type("o");
    sys.Pause(12);
    sys.Type("x");
  });
  WhenKey("User interrupted . . .", 13, scan::Enter);
  EXPECT_EQ(Run({}), 0);
  const auto partial = sys.ReadHostFile(SwapFileName);
  EXPECT_GT(partial.size(), 0u);
  EXPECT_LT(partial.size(), source.size());
  EXPECT_EQ(partial.size() % 61440, 0u);
  EXPECT_TRUE(std::equal(partial.begin(), partial.end(), source.begin()));
  EXPECT_FALSE(SwapFileOpen);
}

}  // namespace
}  // namespace tamsel
