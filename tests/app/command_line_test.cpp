// The command line: drive, copies and switches, the refused drives, and the
// one way out with exit code 0.
#include "run_fixture.h"

namespace tamsel {
namespace {

// Runs the duplicator through RunTest and checks what the command line and the settings file leave
// behind: drive number, copy count, the sound and overwrite switches, screen colours, blinking and
// tones. Each test queues When handlers keyed by text on the screen, which answer the prompt they
// wait for, and then calls Run with the parameters and checks its exit code; answering "q" at a
// prompt ends the run with 0.
class CommandLineTest : public RunTest {};

TEST_F(CommandLineTest, DriveCopiesAndSwitchesAreRead) {
  struct Case {
    std::vector<std::string> parameters;
    char drive;
    int copies;
    bool sound;
    bool overwriteCheck;
  };
  // A copy count outside 1 to 99, with a leading zero, a sign or trailing letters falls back to 1.
  // Switches are matched only in capitals: the lowercase spellings leave both defaults on.
  const Case cases[] = {
      {{}, 'A', 1, true, true},
      {{"b:", "12"}, 'B', 12, true, true},
      {{"a:", "99"}, 'A', 99, true, true},
      {{"B:", "5"}, 'B', 5, true, true},
      {{"A", "0"}, 'A', 1, true, true},
      {{"A", "100"}, 'A', 1, true, true},
      {{"A", "07"}, 'A', 1, true, true},
      {{"A", "-5"}, 'A', 1, true, true},
      {{"A", "5X"}, 'A', 1, true, true},
      // Numbers past 16 bits are out of range too, not their low 16 bits.
      {{"A", "65541"}, 'A', 1, true, true},
      {{"A:", "3", "SOUNDON=NO", "OVERWRITE=YES"}, 'A', 3, false, false},
      {{"A:", "3", "soundon=no", "Overwrite=Yes"}, 'A', 3, true, true},
      {{"A:", "OVERWRITE=YES"}, 'A', 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.parameters));
    When(SourcePrompt, [&] {
      // Row 1, trimmed, gives the copy count, and the prompt is followed by the drive letter read.
      EXPECT_EQ(Trimmed(1), "Copies requested: " + std::to_string(c.copies));
      EXPECT_TRUE(Shows(std::string(SourcePrompt) + " " + c.drive));
      sys.Type("q");
    });
    EXPECT_EQ(Run(c.parameters), 0);
    // DriveNumber counts from 1 for A, so 'B' gives 2.
    EXPECT_EQ(DriveNumber, c.drive - 'A' + 1);
    EXPECT_EQ(SoundOn, c.sound);
    EXPECT_EQ(OverwriteCheck, c.overwriteCheck);
  }
}

TEST_F(CommandLineTest, OnlyDrivesAAndBAreAccepted) {
  const std::vector<std::vector<std::string>> refused = {
      {"C:"}, {"1"}, {"SOUNDON=NO"}, {"C:", "1", "SOUNDON=NO"}, {"z"}};
  for (const auto& parameters : refused) {
    SCOPED_TRACE(parameters[0]);
    When("Type in a drive letter: [A] or [B].", [&] {
      EXPECT_TRUE(Shows("Procedure"));
      EXPECT_TRUE(Shows("TAMSEL will only copy to these two drives."));
      sys.Key(13, scan::Enter);
    });
    EXPECT_EQ(Run(parameters), 0);
    // An empty swap file shows that nothing was read before leaving.
    EXPECT_TRUE(sys.ReadHostFile(SwapFileName).empty());
  }
}

TEST_F(CommandLineTest, TheScreenHasATitleRowAFramedAreaAndAStatusRow) {
  When(SourcePrompt, [&] {
    // The default colours: 0x70 on the title and status rows, 0x1F inside the frame that starts at
    // row 2.
    EXPECT_EQ(sys.AttrAt(1, 1), 0x70);
    EXPECT_EQ(sys.AttrAt(80, 25), 0x70);
    EXPECT_EQ(sys.TextAt(1, 2, 1), "┌");
    EXPECT_EQ(sys.AttrAt(2, 3), 0x1F);
    EXPECT_EQ(sys.TextAt(1, 25, 80), std::string(80, ' '));
    sys.Type("q");
  });
  EXPECT_EQ(Run({}), 0);
}

TEST_F(CommandLineTest, TheSettingsFileGivesTheColours) {
  std::vector<uint8_t> settings(103, 0);
  // The even offsets 0 to 12 get 0x2A first, so every colour byte is set before three of them are
  // picked out.
  for (size_t i = 0; i < 14; i += 2) settings[i] = 0x2A;
  settings[0] = 0x1E;  // panels yellow on blue
  settings[8] = 0x3F;  // title rows
  settings[12] = 0x4E; // background
  sys.WriteHostFile("WQ.INI", settings);
  const auto source = FormattedDisk(Floppy144, 1);
  When(SourcePrompt, [&] {
    EXPECT_EQ(sys.AttrAt(1, 1), 0x3F);
    // The status row takes the title-row colour from offset 8 too.
    EXPECT_EQ(sys.AttrAt(1, 25), 0x3F);
    EXPECT_EQ(sys.AttrAt(2, 3), 0x4E);
    sys.InsertDisk(1, source);
    sys.Type("o");
  });
  When(TargetPrompt, [&] {
    EXPECT_EQ(sys.AttrAt(11, 9), 0x1E) << "reading panel";
    EXPECT_EQ(sys.AttrAt(11, 13), 0x1E) << "writing panel";
    sys.Type("q");
  });
  EXPECT_EQ(Run({}), 0);

  // Too short a file: the defaults.
  sys.WriteHostFile("WQ.INI", std::vector<uint8_t>(50, 0x2A));
  When(SourcePrompt, [&] {
    EXPECT_EQ(sys.AttrAt(1, 1), 0x70);
    EXPECT_EQ(sys.AttrAt(2, 3), 0x1F);
    sys.Type("q");
  });
  EXPECT_EQ(Run({}), 0);
  EXPECT_EQ(sys.ReadHostFile("WQ.INI"), std::vector<uint8_t>(50, 0x2A)) << "never written";
}

TEST_F(CommandLineTest, WithoutMemoryForTheSettingsRecordTheProgramStillRuns) {
  // Too little memory for the 103-byte record (and for any box): a record of
  // the program's own takes the settings file, the screen is drawn in its
  // colours, and the program ends through the one way out.
  std::vector<uint8_t> settings(103, 0);
  settings[8] = 0x3F;   // title rows
  settings[12] = 0x4E;  // background
  sys.WriteHostFile("WQ.INI", settings);
  // 100 free bytes are fewer than the 103 the record needs; with the refused drive "C:" the run
  // still ends with 0.
  sys.SetFreeMemory(100);
  EXPECT_EQ(Run({"C:"}), 0);
  EXPECT_EQ(sys.AttrAt(1, 1), 0x3F);
  EXPECT_EQ(sys.AttrAt(2, 3), 0x4E);
}

TEST_F(CommandLineTest, BlinkingIsSwitchedOffOnColourAdaptersOnlyAndBackAtTheEnd) {
  struct Case {
    const char* name;
    DisplaySetup display;
    bool switched;
  };
  const Case cases[] = {
      {"VGA colour", DisplaySetup::VgaColour(), true},
      {"EGA colour", DisplaySetup::EgaColour(), true},
      {"CGA", DisplaySetup::Cga(), false},
      {"monochrome", DisplaySetup::Mda(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sys.Display() = c.display;
    // Blinking is switched on before every run, so each case starts from the same state.
    sys.SelectBlink(true);
    When(SourcePrompt, [&] {
      EXPECT_EQ(sys.Blinking(), !c.switched);
      sys.Type("q");
    });
    EXPECT_EQ(Run({}), 0);
    EXPECT_TRUE(sys.Blinking());
  }
}

TEST_F(CommandLineTest, SoundOnNoSilencesTheAttentionTones) {
  for (bool silent : {false, true}) {
    SCOPED_TRACE(silent);
    auto foreign = FormattedDisk(Floppy144, 1);
    // Byte 13 is sectors per cluster; 2 on a 1.44M geometry makes the diskette one the program
    // halts on with exit code 2.
    foreign[13] = 2;
    // The tones are counted from this point because sys keeps its record across the loop's runs.
    size_t tonesBefore = sys.Tones().size();
    When(SourcePrompt, [&] {
      sys.InsertDisk(1, foreign);
      sys.Type("o");
    });
    When("Program halted", [&] { sys.Key(13, scan::Enter); });
    std::vector<std::string> parameters = {"A:", "1"};
    if (silent) parameters.push_back("SOUNDON=NO");
    EXPECT_EQ(Run(parameters), 2);
    EXPECT_EQ(sys.Tones().size() - tonesBefore, silent ? 0u : 4u);
  }
}

}  // namespace
}  // namespace tamsel
