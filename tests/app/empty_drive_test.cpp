// An empty drive says why when a prompt is answered: the reason stands on
// the status row while the prompt comes back, and goes once a prompt is
// answered with a diskette in the drive.
#include "app/dialogs.h"
#include "run_fixture.h"

namespace tamsel {
namespace {

class EmptyDriveTest : public RunTest {
 protected:
  static constexpr uint8_t TitleColour = 0x70;
};

struct ReasonCase {
  EmptyDrive why;
  std::string shown;  // row 25, trimmed
};

const std::vector<ReasonCase>& ReasonCases() {
  static const std::vector<ReasonCase> cases = {
      {{EmptyDriveReason::NoSuchPath, "mastr.img"}, "Drive A: mastr.img does not exist."},
      {{EmptyDriveReason::NotADiskette, "/home/ann/images"},
       "Drive A: /home/ann/images cannot hold a diskette."},
      {{EmptyDriveReason::NotADiskette, "/dev/tty1"}, "Drive A: /dev/tty1 cannot hold a diskette."},
      {{EmptyDriveReason::NoDiskette, "/dev/sdb"}, "No diskette in drive A:."},
      {{EmptyDriveReason::NoDiskette, ""}, "No diskette in drive A:."},
      // The system cannot tell: the prompt comes back as it always did.
      {{EmptyDriveReason::None, ""}, ""},
  };
  return cases;
}

TEST_F(EmptyDriveTest, TheSourcePromptComesBackWithTheReasonOnTheStatusRow) {
  const auto source = FormattedDisk(Floppy144, 1);
  for (const ReasonCase& c : ReasonCases()) {
    SCOPED_TRACE(c.shown);
    sys.EjectDisk(1);
    sys.SetEmptyReason(1, c.why);
    When(SourcePrompt, [&] {
      EXPECT_EQ(Trimmed(25), "") << "nothing before the first answer";
      EXPECT_EQ(sys.ShownView(), ViewAnchor::Top);
      sys.Type("o");
    });
    When(SourcePrompt, [&] {
      EXPECT_EQ(Trimmed(25), c.shown);
      EXPECT_EQ(sys.AttrAt(1, 25), TitleColour);
      EXPECT_EQ(sys.AttrAt(80, 25), TitleColour);
      // A terminal of 24 rows shows the status row while it has a reason.
      EXPECT_EQ(sys.ShownView(), c.shown.empty() ? ViewAnchor::Top : ViewAnchor::Bottom);
      sys.Type("o");  // still empty: the same reason again
    });
    When(SourcePrompt, [&] {
      EXPECT_EQ(Trimmed(25), c.shown);
      sys.InsertDisk(1, source);
      sys.Type("o");
    });
    When(TargetPrompt, [&] {
      EXPECT_EQ(Trimmed(25), "") << "cleared by the answer that found a diskette";
      EXPECT_EQ(sys.ShownView(), ViewAnchor::Top) << "the status row let go with its reason";
      sys.Type("q");
    });
    EXPECT_EQ(Run({"A:"}), 0);
  }
}

TEST_F(EmptyDriveTest, AnEmptyTargetDriveSaysWhyBesideTheSizeError) {
  const auto source = FormattedDisk(Floppy144, 1);
  const auto blank = FormattedDisk(Floppy144, 2);
  sys.InsertDisk(1, source);
  When(SourcePrompt, "o");
  When(TargetPrompt, [&] {
    sys.EjectDisk(1);
    sys.SetEmptyReason(1, {EmptyDriveReason::NoSuchPath, "/tmp/copies/t1.imgg"});
    sys.Type("o");
  });
  When(SizeError, [&] {
    EXPECT_EQ(Trimmed(25), "Drive A: /tmp/copies/t1.imgg does not exist.");
    sys.Key(13, scan::Enter);
  });
  When(TargetPrompt, [&] {
    EXPECT_EQ(Trimmed(25), "Drive A: /tmp/copies/t1.imgg does not exist.") << "kept until answered";
    sys.InsertDisk(1, blank);
    sys.Type("o");
  });
  When(ChoiceTitle, [&] {
    EXPECT_EQ(Trimmed(25), "");
    EXPECT_EQ(sys.DiskImage(1), source);
    sys.Type("c");
  });
  EXPECT_EQ(Run({"A:", "2"}), 0);
}

TEST_F(EmptyDriveTest, ALongPathIsCutAtItsStartToFitTheRow) {
  const std::string folder = "/" + std::string(120, 'f');
  const std::string text =
      EmptyDriveText({EmptyDriveReason::NoSuchPath, folder + "/mastr.img"}, 'B');
  EXPECT_EQ(text.size(), 78u);
  EXPECT_EQ(text.rfind("Drive B: ..", 0), 0u) << text;
  EXPECT_NE(text.find("f/mastr.img does not exist."), std::string::npos) << text;
}

}  // namespace
}  // namespace tamsel
