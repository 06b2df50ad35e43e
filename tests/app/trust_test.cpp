// What a run says it made is what it made: a diskette changed in the middle
// of its pass is caught, the swap file is checked against the fingerprint
// taken as the image went in, the master is never written as a target, a
// run cut short counts the target it was writing, an image that lacks
// sectors of the source gives salvaged copies, never verified ones, and the
// exit status tells which of these happened.
#include <sstream>

#include "app/copy_engine.h"
#include "run_fixture.h"

namespace tamsel {
namespace {

class TrustTest : public CopyTest {
 protected:
  const std::vector<uint8_t> other = FormattedDisk(Floppy144, 3);
  const std::string log = "copies.jsonl";

  void SetUp() override {
    RunTest::SetUp();
    sys.SetEnvironment("TAMSEL_LOG", log);
  }
  // From the n-th drive write from now on (1 = the next), `act` runs once
  // just before it.
  void BeforeWrite(int n, std::function<void()> act) {
    auto count = std::make_shared<int>(0);
    sys.OnOperation([count, n, act](std::string_view operation) -> uint16_t {
      if (operation == "write" && ++*count == n) act();
      return 0;
    });
  }
  std::vector<std::string> LogLines() const { return FileLines(sys, log); }
  static bool Has(const std::string& line, const std::string& field) {
    return line.find(field) != std::string::npos;
  }
  // What the last run printed.
  size_t outputStart = 0;
  int RunFresh(const std::vector<std::string>& parameters) {
    outputStart = sys.StandardOutput().size();
    return Run(parameters);
  }
  bool Said(const std::string& text) const {
    return sys.StandardOutput().find(text, outputStart) != std::string::npos;
  }
};

// A target image replaced (renamed over) while it is written: the pass stops
// with the invalid disk change box. Retry writes the new diskette from its
// first chunk, so that it ends up a whole copy; Ignore gives the target up,
// every sector of it counted as not written.
TEST_F(TrustTest, ATargetChangedInTheMiddleOfItsPassIsWrittenAgainOrGivenUp) {
  for (const char* answer : {"r", "i"}) {
    SCOPED_TRACE(answer);
    const bool retry = answer[0] == 'r';
    sys.WriteHostFile(log, {});
    SourceThen();
    TargetThen([this] { BeforeWrite(6, [this] { sys.InsertDisk(1, blank); }); });
    When("Invalid disk change.", [this, answer] {
      EXPECT_TRUE(Shows("Diskette changed while it was copied."));
      sys.OnOperation(nullptr);
      sys.Type(answer);
    });
    ChoiceThenEnd([&] {
      EXPECT_EQ(Shows("INCOMPLETE: 2880 sectors not written"), !retry) << Screen();
    });
    EXPECT_EQ(RunFresh({"A:", "1", "VERIFY=YES"}), retry ? 0 : 2);
    EXPECT_EQ(target == master, retry);
    if (!retry) {
      // The pass stopped at the change: the end of the new diskette is blank.
      EXPECT_TRUE(std::equal(target.end() - 61440, target.end(), blank.end() - 61440));
    }
    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(Has(lines[0], retry ? "\"result\":\"verified\"" : "\"result\":\"incomplete\""))
        << lines[0];
  }
}

// A source replaced while it is read: the image would be a mix of two
// diskettes, so the box has no Ignore, and Retry reads the new source from
// its first chunk. Swap file, copy and fingerprint are all of one diskette.
TEST_F(TrustTest, ASourceChangedWhileItIsReadIsReadAgainWhole) {
  SourceThen();
  auto reads = std::make_shared<int>(0);
  sys.OnOperation([this, reads](std::string_view operation) -> uint16_t {
    if (operation == "read" && ++*reads == 10) sys.InsertDisk(1, other);
    return 0;
  });
  When("Invalid disk change.", [this] {
    EXPECT_FALSE(Shows("Ignore")) << Screen();
    sys.Type("r");
  });
  TargetThen();
  ChoiceThenEnd();
  EXPECT_EQ(RunFresh({"A:", "1", "VERIFY=YES"}), 0);
  EXPECT_TRUE(sys.ReadHostFile(SwapFileName) == other);
  EXPECT_TRUE(target == other);
  const auto lines = LogLines();
  ASSERT_EQ(lines.size(), 1u);
  Sha256 hash;
  hash.Add(other.data(), other.size());
  EXPECT_TRUE(Has(lines[0], "\"sha256\":\"" + hash.HexDigest() + "\"")) << lines[0];
}

// A diskette taken out or swapped in the middle of a pass makes the drive's
// transfer fail, and the drive then tells that it holds another diskette (a
// block device whose driver saw the change). The failure is the change, not
// bad sectors: the invalid disk change box comes first, and Retry does the
// whole pass again on the diskette now in the drive.
TEST_F(TrustTest, ADisketteChangedUnderAFailingTransferIsAChangeNotBadSectors) {
  struct Case {
    const char* name;
    const char* operation;  // the drive operation that fails
    int nth;                // counted from the prompt's Ok
    bool source;
    bool verify;
  };
  const Case cases[] = {
      {"source read", "read", 10, true, false},
      {"target write", "write", 6, false, false},
      {"target read back", "read", 15, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sys.WriteHostFile(log, {});
    const std::vector<uint8_t>& swapped = c.source ? other : blank;
    auto armed = [this, c, &swapped](const std::vector<uint8_t>& image) {
      return [this, c, &swapped, image] {
        sys.InsertDisk(1, image);
        auto count = std::make_shared<int>(0);
        sys.OnOperation([this, c, count, &swapped](std::string_view operation) -> uint16_t {
          if (operation != c.operation || ++*count != c.nth) return 0;
          sys.InsertDisk(1, swapped);
          return dos::DiskBadSectors;
        });
        sys.Type("o");
      };
    };
    auto change = [this] {
      EXPECT_FALSE(Shows("Disk has bad Sectors.")) << Screen();
      sys.OnOperation(nullptr);
      sys.Type("r");
    };
    if (c.source) {
      When(SourcePrompt, armed(master));
      When("Invalid disk change.", change);
      TargetThen();
    } else {
      SourceThen();
      When(TargetPrompt, armed(blank));
      When("Invalid disk change.", change);
    }
    ChoiceThenEnd();
    std::vector<std::string> arguments = {"A:", "1"};
    if (c.verify) arguments.push_back("VERIFY=YES");
    EXPECT_EQ(RunFresh(arguments), 0);
    EXPECT_TRUE(target == (c.source ? other : master));
  }
}

// A write-protected target taken out to move its tab and put back: nothing
// of the pass was written yet, so the diskette now in the drive is the
// pass's own, and Retry writes it without an invalid disk change box.
TEST_F(TrustTest, ADisketteChangedBeforeItsPassWroteAnythingIsThePasssOwn) {
  SourceThen();
  TargetThen([this] { sys.SetWriteProtected(1, true); });
  When("Not able to write data", [this] {
    sys.InsertDisk(1, blank);
    sys.Type("r");
  });
  ChoiceThenEnd([this] { EXPECT_FALSE(Shows("INCOMPLETE")) << Screen(); });
  EXPECT_EQ(RunFresh({"A:", "1"}), 0);
  EXPECT_TRUE(target == master);
}

// The swap file changed between the read and a target (another program wrote
// into it): the changed chunk is never copied. Ignore leaves the target
// incomplete; Retry once the swap file holds the image again goes on.
TEST_F(TrustTest, ASwapFileChangedAfterTheReadIsNeverCopied) {
  for (const char* answer : {"r", "i"}) {
    SCOPED_TRACE(answer);
    const bool retry = answer[0] == 'r';
    sys.WriteHostFile(log, {});
    SourceThen();
    TargetThen([this] {
      std::vector<uint8_t> changed = sys.ReadHostFile(SwapFileName);
      changed[5 * 61440 + 7] ^= 0xFF;
      sys.WriteHostFile(SwapFileName, changed);
    });
    When("has changed", [this, answer, retry] {
      EXPECT_TRUE(Shows("since the source was read.")) << Screen();
      if (retry) sys.WriteHostFile(SwapFileName, master);
      sys.Type(answer);
    });
    ChoiceThenEnd([&] {
      EXPECT_EQ(Shows("INCOMPLETE: 120 sectors not written"), !retry) << Screen();
    });
    EXPECT_EQ(RunFresh({"A:", "1", "VERIFY=YES"}), retry ? 0 : 2);
    EXPECT_EQ(target == master, retry);
    // The chunk given up keeps what the blank held there.
    if (!retry) {
      EXPECT_TRUE(std::equal(target.begin() + 5 * 61440, target.begin() + 6 * 61440,
                             blank.begin() + 5 * 61440));
    }
    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(Has(lines[0], retry ? "\"result\":\"verified\"" : "\"result\":\"incomplete\""));
  }
}

// The master image named again as a target is refused before anything is
// read from it or written to it; Retry asks for another diskette.
TEST_F(TrustTest, TheMasterIsNeverATarget) {
  uint64_t masterSerial = 0;
  When(SourcePrompt, [&] {
    sys.QueueDisk(1, master);
    sys.Type("o");
  });
  When(TargetPrompt, [&] {
    masterSerial = sys.DiskSerial(1);
    sys.QueueSameDisk(1, masterSerial);
    sys.Type("o");
  });
  When("This is the SOURCE diskette.", [&] {
    EXPECT_EQ(sys.DiskSerial(1), masterSerial);
    sys.Type("r");
  });
  When(TargetPrompt, [&] {
    sys.QueueDisk(1, blank);
    sys.Type("o");
  });
  ChoiceThenEnd();
  // With files on the master the overwrite question would come first; it
  // must not: OVERWRITE=YES is what let the master through before.
  EXPECT_EQ(RunFresh({"A:", "1", "OVERWRITE=YES"}), 0);
  EXPECT_TRUE(sys.DiskBySerial(masterSerial) == master);
  EXPECT_TRUE(target == master);
  EXPECT_TRUE(Said("1 copy written, 0 verified, 0 incomplete."));
}

// However a run is cut short in the middle of a target, the target is
// counted incomplete, with the sectors it never reached, it gets its log
// line, and the exit status is not 0.
TEST_F(TrustTest, ARunCutShortCountsTheTargetItWasWriting) {
  struct Case {
    const char* name;
    std::function<void()> cut;  // runs before the 6th chunk is written
    const char* box;            // the box that then shows, answered with Enter
    int status;
  };
  const Case cases[] = {
      {"abort in an error box", [this] { sys.SetBadSector(1, 5 * 120, true, dos::DiskBadSectors); },
       "Disk has bad Sectors.", 2},  // Abort is the first button
      {"yes to the quit question", [this] { sys.Type(" "); }, "Do you wish to quit?", 2},
      {"termination signal", [this] { sys.RaiseSignal(15); }, nullptr, 143},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sys.WriteHostFile(log, {});
    SourceThen();
    TargetThen([&] { BeforeWrite(5, c.cut); });
    if (c.box != nullptr) WhenKey(c.box, 13, scan::Enter);
    EXPECT_EQ(RunFresh({"A:", "2"}), c.status);
    sys.OnOperation(nullptr);
    EXPECT_TRUE(Said("1 copy written, 0 verified, 1 incomplete.")) << sys.StandardOutput();
    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(Has(lines[0], "\"result\":\"incomplete\"")) << lines[0];
    EXPECT_TRUE(Has(lines[0], "\"sectors_not_written\":2280")) << lines[0];
  }
}

// Sectors missing from the image are told apart by cause, and a copy of such
// an image is salvaged: never verified, even when it reads back equal.
TEST_F(TrustTest, AnIncompleteImageGivesSalvagedCopiesAndSaysWhy) {
  struct Case {
    const char* name;
    std::function<void()> fault;
    const char* box;
    const char* said;
    const char* notSaid;
  };
  const Case cases[] = {
      {"unreadable source sectors", [this] { sys.SetBadSector(1, 300, false); },
       "Disk has bad Clusters.", "1 sectors of the source could not be read",
       "sectors of the image were lost"},
      {"a swap-file chunk not written", [this] { sys.ShortenBlockWrite(3); }, "Disk Write Error",
       "120 sectors of the image were lost", "could not be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sys.WriteHostFile(log, {});
    When(SourcePrompt, [&] {
      sys.InsertDisk(1, master);
      c.fault();
      sys.Type("o");
    });
    When(c.box, "i");
    TargetThen();
    ChoiceThenEnd([&] { EXPECT_TRUE(Shows("Salvaged")) << Screen(); });
    EXPECT_EQ(RunFresh({"A:", "1", "VERIFY=YES"}), 2);
    EXPECT_TRUE(Said("1 copy written, 0 verified, 0 incomplete, 1 salvaged.")) << sys.StandardOutput();
    EXPECT_TRUE(Said(c.said)) << sys.StandardOutput();
    EXPECT_FALSE(Said(c.notSaid)) << sys.StandardOutput();
    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(Has(lines[0], "\"result\":\"salvaged\"")) << lines[0];
  }
}

// The exit status of runs that went well, or that the user ended at a prompt
// before anything was begun: 0.
TEST_F(TrustTest, RunsThatWentWellOrWereQuitAtAPromptEndWithZero) {
  // Two copies, both verified.
  SourceThen();
  TargetThen();
  TargetThen();
  ChoiceThenEnd();
  EXPECT_EQ(RunFresh({"A:", "2", "VERIFY=YES"}), 0);
  // Quit at the source prompt.
  When(SourcePrompt, "q");
  EXPECT_EQ(RunFresh({}), 0);
  // One copy of two, then Quit at the second target's prompt.
  SourceThen();
  TargetThen();
  When(TargetPrompt, "q");
  EXPECT_EQ(RunFresh({"A:", "2"}), 0);
  EXPECT_TRUE(Said("1 copy written, 0 verified, 0 incomplete."));
}

// One more copy whose error box is answered with Ignore (the box's third
// button) comes back to the choice menu: the run ends only when the user
// chooses to end it.
TEST_F(TrustTest, IgnoreInOneMoreCopyComesBackToTheChoiceMenu) {
  SourceThen();
  TargetThen();
  When(ChoiceTitle, "A");  // Make (1) more copy
  TargetThen([this] { sys.SetBadSector(1, 0, true, dos::DiskBadSectors); });
  When("Disk has bad Sectors.", "i");
  ChoiceThenEnd([this] { EXPECT_TRUE(Shows("INCOMPLETE: 120 sectors not written")); });
  EXPECT_EQ(RunFresh({"A:", "1"}), 2);
  EXPECT_TRUE(Said("2 copies written, 0 verified, 1 incomplete."));
}

}  // namespace
}  // namespace tamsel
