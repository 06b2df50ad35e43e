// Gang writing on the in-memory machine: the image written onto the drives
// C:, D:, E: at once, a round per batch of diskettes, each drive's failure
// kept in its own drive and told in one box after the round, every drive
// counted, reported and logged on its own, and the drives' threads ended
// with the run however it ends.
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include "run_fixture.h"

namespace tamsel {
namespace {

// The threads of this process now.
size_t Threads() {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator("/proc/self/task")) {
    ++count;
  }
  return count;
}

class GangTest : public CopyTest {
 protected:
  static constexpr uint8_t C = 3;
  static constexpr uint8_t D = 4;
  static constexpr uint8_t E = 5;
  static constexpr int FirstLineRow = 8;
  const std::string log = "copies.jsonl";
  // A blank of its own for each target, so that a copy is told from a blank.
  const std::vector<uint8_t> blanks[5] = {
      FormattedDisk(Floppy144, 11), FormattedDisk(Floppy144, 12), FormattedDisk(Floppy144, 13),
      FormattedDisk(Floppy144, 14), FormattedDisk(Floppy144, 15)};

  void SetUp() override {
    RunTest::SetUp();
    sys.SetGangDrives(3);
    sys.SetEnvironment("TAMSEL_LOG", log);
    sys.ExplainInjectedFailures({5, "/dev/gang", "Input/output error"});
    // A thread started and ended first: a tool that starts a helper thread
    // of its own with the first thread (the thread sanitizer) has it in the
    // count already.
    std::thread([] {}).join();
    threadsBefore = Threads();
  }

  size_t threadsBefore = 0;

  // A fresh log and a fresh start for each run of a test.
  size_t outputStart = 0;
  int RunGang(const std::vector<std::string>& parameters) {
    sys.WriteHostFile(log, {});
    outputStart = sys.StandardOutput().size();
    const int status = Run(parameters);
    sys.OnDriveOperation(nullptr);
    sys.PaceDrives(nullptr);
    // A joined thread may stay listed for a moment until the kernel has
    // reaped it: the count is given a second to come down.
    for (int wait = 0; wait < 100 && Threads() != threadsBefore; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(Threads(), threadsBefore) << "the drives' threads end with the run";
    return status;
  }
  bool Said(const std::string& text) const {
    return sys.StandardOutput().find(text, outputStart) != std::string::npos;
  }
  std::string Output() const { return sys.StandardOutput().substr(outputStart); }

  // The prompt of a round of the three drives: blanks t1.img, t2.img and
  // t3.img go into C:, D: and E:, then `setUp` prepares what goes wrong,
  // and Ok.
  void GangThen(std::function<void()> setUp = [] {}) {
    When(Prompt(3), [this, setUp] {
      for (uint8_t d : {C, D, E}) {
        sys.InsertDisk(d, blanks[d - C], "t" + std::to_string(d - C + 1) + ".img");
      }
      setUp();
      sys.Type("o");
    });
  }
  static std::string Prompt(int drives) {
    return "in the " + std::to_string(drives) + " TARGET drives";
  }

  // What the drive's line in the round's box says of it.
  std::string StateOf(uint8_t drive) const {
    std::string text = sys.TextAt(49, FirstLineRow + drive - C, 24);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  std::vector<std::string> LogLines() const { return FileLines(sys, log); }
  static std::string Field(const std::string& line, const std::string& key) {
    return LogField(line, key);
  }
  // The log's line of the drive ("D:"), which must be the only one.
  std::string LogLineOf(const std::string& drive) const {
    std::string found;
    for (const std::string& line : LogLines()) {
      if (Field(line, "drive") != drive) continue;
      EXPECT_TRUE(found.empty()) << "two lines for " << drive;
      found = line;
    }
    return found;
  }

  static std::string Report(int written, int verified, int incomplete) {
    return std::to_string(written) + (written == 1 ? " copy" : " copies") + " written, " +
           std::to_string(verified) + " verified, " + std::to_string(incomplete) + " incomplete.\n";
  }
};

// Five copies on a gang of three: a round of three drives, then one of two,
// the counter on row 1 counting the diskettes still to write; one more copy
// from the choice menu is a round of C: alone. Every target is the master
// byte for byte, and each drive reports and logs its own copies.
TEST_F(GangTest, FiveCopiesTakeARoundOfThreeAndOneOfTwoAndOneMoreTakesC) {
  std::vector<std::string> rowOne;
  std::vector<std::vector<uint8_t>> targets;
  SourceThen();
  GangThen([this, &rowOne] { rowOne.push_back(Trimmed(1)); });
  When(Prompt(2), [this, &rowOne, &targets] {
    rowOne.push_back(Trimmed(1));
    for (uint8_t d : {C, D, E}) targets.push_back(sys.DiskImage(d));
    sys.InsertDisk(C, blanks[3], "t4.img");
    sys.InsertDisk(D, blanks[4], "t5.img");
    sys.Type("o");
  });
  When(ChoiceTitle, [&] {
    for (uint8_t d : {C, D}) targets.push_back(sys.DiskImage(d));
    EXPECT_EQ(StateOf(C), "written") << Screen();
    EXPECT_EQ(StateOf(D), "written") << Screen();
    EXPECT_EQ(StateOf(E), "") << "not in the second round:\n" << Screen();
    sys.Type("A");  // one more copy: a round of C: alone
  });
  When("in TARGET drive C", [this] {
    EXPECT_TRUE(Shows("Insert a blank formated diskette")) << Screen();
    sys.InsertDisk(C, blanks[0], "t6.img");
    sys.Type("o");
  });
  size_t threadsInRun = 0;
  ChoiceThenEnd([&] {
    threadsInRun = Threads();
    targets.push_back(sys.DiskImage(C));
    EXPECT_EQ(StateOf(C), "written") << Screen();
    EXPECT_EQ(StateOf(D), "") << "not in the last round:\n" << Screen();
  });
  EXPECT_EQ(RunGang({"A:", "5"}), 0);
  EXPECT_EQ(rowOne, (std::vector<std::string>{"Copies remaining 5", "Copies remaining 2"}));
  EXPECT_EQ(threadsInRun, threadsBefore + 3) << "one thread per drive, kept across rounds";
  ASSERT_EQ(targets.size(), 6u);
  for (const auto& t : targets) EXPECT_TRUE(t == master);
  EXPECT_TRUE(Said("tamsel: " + Report(6, 0, 0))) << Output();
  EXPECT_TRUE(Said("tamsel: C: t6.img: " + Report(3, 0, 0))) << Output();
  EXPECT_TRUE(Said("tamsel: D: t5.img: " + Report(2, 0, 0))) << Output();
  EXPECT_TRUE(Said("tamsel: E: t3.img: " + Report(1, 0, 0))) << Output();
  std::map<std::string, std::string> logged;  // target -> drive
  std::set<std::string> copies;
  for (const std::string& line : LogLines()) {
    EXPECT_EQ(Field(line, "result"), "written") << line;
    logged[Field(line, "target")] = Field(line, "drive");
    copies.insert(Field(line, "copy"));
  }
  EXPECT_EQ(logged, (std::map<std::string, std::string>{{"t1.img", "C:"},
                                                        {"t2.img", "D:"},
                                                        {"t3.img", "E:"},
                                                        {"t4.img", "C:"},
                                                        {"t5.img", "D:"},
                                                        {"t6.img", "C:"}}));
  EXPECT_EQ(copies, (std::set<std::string>{"1", "2", "3", "4", "5", "6"}));
}

// One drive of three fails in the round, in each way a drive can: the other
// two are written in full and counted whatever the answer, the failed one is
// named in the box with what failed. Retry, once the drive is mended, writes
// it as it is now; Ignore counts it incomplete when a write reached it, and
// as no copy when none did; Abort ends the run counting the same.
TEST_F(GangTest, AFailureStaysInItsDriveAndItsAnswerCountsRight) {
  struct Case {
    const char* name;
    std::function<void()> fault;  // at the prompt, the blanks in
    std::function<void()> mend;   // at the box, before Retry
    const char* state;            // D:'s line after the round
    const char* message;          // D:'s line in the box
    bool cause;                   // the system's reason shown under it
    uint32_t notWritten;          // 0: nothing reached the diskette
  };
  auto mendBlank = [this] { sys.InsertDisk(D, blanks[3], "t4.img"); };
  auto hookOff = [this] { sys.OnDriveOperation(nullptr); };
  // The n-th time the operation goes to D:, `act` runs; its code is the
  // operation's result.
  auto onD = [this](std::string operation, int n, std::function<uint16_t()> act) {
    auto count = std::make_shared<int>(0);
    sys.OnDriveOperation([=](std::string_view op, uint8_t drive) -> uint16_t {
      if (drive != D || op != operation || ++*count != n) return 0;
      return act();
    });
  };
  const std::vector<uint8_t> small = FormattedDisk(Floppy720, 9);
  const Case cases[] = {
      {"bad sector on write",
       [this] { sys.SetBadSector(D, 5 * 120 + 7, true, dos::DiskBadSectors); }, mendBlank,
       "INCOMPLETE: 120 sectors", "D: Disk has bad Sectors.", false, 120},
      {"write-protected", [this] { sys.SetWriteProtected(D, true); },
       [this] { sys.SetWriteProtected(D, false); }, "write-protected", "D: Not able to write data",
       false, 0},
      {"empty",
       [this] {
         sys.EjectDisk(D);
         sys.SetEmptyReason(D, {EmptyDriveReason::NoDiskette, {}});
       },
       mendBlank, "empty", "D: No diskette in drive D:.", false, 0},
      {"wrong size", [this, &small] { sys.InsertDisk(D, small, "small.img"); }, mendBlank,
       "wrong size", "D: Not the same size as the original.", false, 0},
      {"the source diskette", [this] { sys.QueueSameDisk(D, sys.DiskSerial(1)); }, mendBlank,
       "SOURCE diskette", "D: This is the SOURCE diskette.", false, 0},
      {"diskette changed in the round",
       [this, onD] {
         onD("write", 2, [this] {
           sys.InsertDisk(D, blanks[4], "t5.img");
           return uint16_t{0};
         });
       },
       hookOff, "diskette changed", "D: Invalid disk change.", false, 2880},
      {"failed flush", [onD] { onD("reset", 1, [] { return uint16_t{160}; }); }, hookOff,
       "INCOMPLETE: 2880 sectors", "D: Device write fault.", true, 2880},
  };
  for (const Case& c : cases) {
    for (const char answer : {'r', 'i', 'a'}) {
      SCOPED_TRACE(std::string(c.name) + ", answer " + answer);
      std::vector<uint8_t> inD;  // what D: holds when the round is over
      SourceThen();
      GangThen(c.fault);
      When(" Recommend (A)bort ", [&] {
        EXPECT_EQ(StateOf(C), "written") << Screen();
        // The box hides the lines of D: and E:; the round's count is seen.
        EXPECT_TRUE(Shows("1 of 3 diskettes not written in full")) << Screen();
        EXPECT_TRUE(Shows(c.message)) << Screen();
        EXPECT_TRUE(Shows("This drive failed:")) << Screen();
        EXPECT_EQ(Shows("/dev/gang: Input/output error"), c.cause) << Screen();
        EXPECT_TRUE(sys.DiskImage(C) == master);
        EXPECT_TRUE(sys.DiskImage(E) == master);
        inD = sys.DiskImage(D);
        if (answer == 'r') c.mend();
        sys.Type(std::string(1, answer));
      });
      if (answer != 'a') {
        ChoiceThenEnd([&] {
          EXPECT_EQ(StateOf(C), "written") << Screen();
          EXPECT_EQ(StateOf(D), answer == 'r' ? "written" : c.state) << Screen();
          EXPECT_EQ(StateOf(E), "written") << Screen();
          EXPECT_FALSE(Shows(" Recommend (A)bort "));
        });
      }
      const int status = RunGang({"A:", "3"});
      const bool begun = c.notWritten > 0;
      const std::vector<std::string> lines = LogLines();
      EXPECT_EQ(Field(LogLineOf("C:"), "result"), "written");
      EXPECT_EQ(Field(LogLineOf("E:"), "result"), "written");
      EXPECT_TRUE(Said("tamsel: C: t1.img: " + Report(1, 0, 0))) << Output();
      EXPECT_TRUE(Said("tamsel: E: t3.img: " + Report(1, 0, 0))) << Output();
      if (answer == 'r') {
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(sys.DiskImage(D) == master);
        EXPECT_EQ(Field(LogLineOf("D:"), "result"), "written");
        EXPECT_TRUE(Said("tamsel: " + Report(3, 0, 0))) << Output();
        EXPECT_TRUE(Said(": " + Report(1, 0, 0) + "tamsel: E:")) << Output();
        continue;
      }
      EXPECT_EQ(status, answer == 'a' || begun ? 2 : 0);
      if (begun) {
        const std::string line = LogLineOf("D:");
        EXPECT_EQ(Field(line, "result"), "incomplete") << line;
        EXPECT_EQ(Field(line, "sectors_not_written"), std::to_string(c.notWritten)) << line;
        EXPECT_TRUE(Said("tamsel: " + Report(3, 0, 1))) << Output();
        EXPECT_TRUE(Said(": " + Report(1, 0, 1) + "tamsel: E:")) << Output();
      } else {
        // Never written on: no copy, and the diskette is as it went in.
        EXPECT_EQ(LogLineOf("D:"), "");
        EXPECT_EQ(lines.size(), 2u);
        EXPECT_TRUE(Said("tamsel: " + Report(2, 0, 0))) << Output();
        EXPECT_TRUE(Said(": " + Report(0, 0, 0) + "tamsel: E:")) << Output();
        EXPECT_TRUE(sys.DiskImage(D) == inD);
      }
    }
  }
}

// Under VERIFY=YES each drive is read back: a sector of D: that cannot be
// read back right makes D: incomplete, while C: and E: are verified.
TEST_F(GangTest, AReadBackThatDiffersLeavesOnlyItsDriveIncomplete) {
  SourceThen();
  GangThen([this] { sys.SetBadSector(D, 300, false); });
  When(" Recommend (A)bort ", [this] {
    EXPECT_EQ(StateOf(C), "verified") << Screen();
    EXPECT_TRUE(Shows("D: Verify failed at sector 300: 1 sector differs")) << Screen();
    sys.Type("i");
  });
  ChoiceThenEnd([this] {
    EXPECT_EQ(StateOf(C), "verified") << Screen();
    EXPECT_EQ(StateOf(D), "INCOMPLETE: 1 sectors") << Screen();
    EXPECT_EQ(StateOf(E), "verified") << Screen();
  });
  EXPECT_EQ(RunGang({"A:", "3", "VERIFY=YES"}), 2);
  EXPECT_TRUE(Said("tamsel: " + Report(3, 2, 1))) << Output();
  EXPECT_TRUE(Said("tamsel: C: t1.img: " + Report(1, 1, 0))) << Output();
  EXPECT_TRUE(Said("tamsel: D: t2.img: " + Report(1, 0, 1))) << Output();
  EXPECT_TRUE(Said("tamsel: E: t3.img: " + Report(1, 1, 0))) << Output();
  EXPECT_EQ(Field(LogLineOf("C:"), "result"), "verified");
  EXPECT_EQ(Field(LogLineOf("E:"), "result"), "verified");
  const std::string line = LogLineOf("D:");
  EXPECT_EQ(Field(line, "result"), "incomplete") << line;
  EXPECT_EQ(Field(line, "sectors_not_written"), "1") << line;
}

// Each drive holding files is asked about on its own: No leaves that
// diskette as it was and out of the round, Yes lets its drive be written.
TEST_F(GangTest, TheOverwriteQuestionIsAskedForEachDrive) {
  auto withFile = [](std::vector<uint8_t> image, const char* name) {
    AddRootEntry(image, Floppy144, 0, name, 0x20);
    return image;
  };
  const auto usedD = withFile(blanks[1], "LETTER  DOC");
  const auto usedE = withFile(blanks[2], "README  TXT");
  SourceThen();
  GangThen([&] {
    sys.InsertDisk(D, usedD, "t2.img");
    sys.InsertDisk(E, usedE, "t3.img");
  });
  When("The diskette in drive D: (t2.img)", [this] {
    EXPECT_TRUE(Shows("contains files. Overwrite?")) << Screen();
    sys.Key(27, scan::Esc);  // No
  });
  When("The diskette in drive E: (t3.img)", [this] { sys.Key(13, scan::Enter); });  // Yes
  ChoiceThenEnd([this] {
    EXPECT_EQ(StateOf(C), "written") << Screen();
    EXPECT_EQ(StateOf(D), "skipped") << Screen();
    EXPECT_EQ(StateOf(E), "written") << Screen();
  });
  EXPECT_EQ(RunGang({"A:", "3"}), 0);
  EXPECT_TRUE(sys.DiskImage(C) == master);
  EXPECT_TRUE(sys.DiskImage(D) == usedD);
  EXPECT_TRUE(sys.DiskImage(E) == master);
  EXPECT_EQ(LogLines().size(), 2u);
  EXPECT_EQ(LogLineOf("D:"), "");
  EXPECT_TRUE(Said("tamsel: " + Report(2, 0, 0))) << Output();
  EXPECT_TRUE(Said("tamsel: D: t2.img: " + Report(0, 0, 0))) << Output();
}

// A termination while the drives write: the run ends at once with 143,
// every drive begun counted and logged incomplete, the threads ended.
TEST_F(GangTest, ATerminationWhileTheDrivesWriteCountsEveryDriveBegun) {
  SourceThen();
  GangThen([this] {
    // Once every drive is in its second write, the signal comes.
    auto writes = std::make_shared<std::map<uint8_t, int>>();
    auto signalled = std::make_shared<std::atomic<bool>>(false);
    // Every drive is slow, the more so once the end has come, so that the
    // drives go side by side and the end finds each of them still at work.
    sys.PaceDrives([signalled](std::string_view, uint8_t drive) {
      if (drive >= C) std::this_thread::sleep_for(std::chrono::milliseconds(*signalled ? 20 : 5));
    });
    sys.OnDriveOperation([this, writes, signalled](std::string_view op, uint8_t drive) -> uint16_t {
      if (op != "write" || drive < C) return 0;
      ++(*writes)[drive];
      if (writes->size() == 3 &&
          std::all_of(writes->begin(), writes->end(),
                      [](const auto& w) { return w.second >= 2; }) &&
          (*writes)[drive] == 2) {
        *signalled = true;
        sys.RaiseSignal(15);
      }
      return 0;
    });
  });
  EXPECT_EQ(RunGang({"A:", "3", "VERIFY=YES"}), 143);
  EXPECT_TRUE(Said("tamsel: " + Report(3, 0, 3))) << Output();
  const std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 3u);
  for (const std::string& line : lines) {
    EXPECT_EQ(Field(line, "result"), "incomplete") << line;
    EXPECT_NE(Field(line, "sectors_not_written"), "0") << line;
  }
}

// A termination that comes after C: has made its copy, while D: and E:
// still write: C: is the copy it is, written; the others are incomplete.
TEST_F(GangTest, ADriveFinishedBeforeATerminationIsCountedAsItsCopy) {
  SourceThen();
  GangThen([this] {
    // D: and E: are slow drives; C: is done long before them. The end
    // comes with C:'s flush, its last transfer, once D: and E: have each
    // written a chunk.
    auto started = std::make_shared<std::array<std::atomic<int>, 2>>();
    sys.PaceDrives([this, started](std::string_view op, uint8_t drive) {
      if (drive == D || drive == E) {
        if (op == "write" && ++(*started)[drive - D] > 1) {
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
      } else if (drive == C && op == "reset") {
        while ((*started)[0] < 2 || (*started)[1] < 2) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        sys.RaiseSignal(15);
      }
    });
  });
  EXPECT_EQ(RunGang({"A:", "3"}), 143);
  EXPECT_TRUE(Said("tamsel: " + Report(3, 0, 2))) << Output();
  EXPECT_TRUE(Said("tamsel: C: t1.img: " + Report(1, 0, 0))) << Output();
  EXPECT_EQ(Field(LogLineOf("C:"), "result"), "written");
  EXPECT_TRUE(sys.DiskImage(C) == master);
  for (const char* drive : {"D:", "E:"}) {
    EXPECT_EQ(Field(LogLineOf(drive), "result"), "incomplete") << drive;
  }
}

// Every n-th write to D: fails, for each n, in a run of three copies on the
// gang with and without VERIFY=YES, each failure box answered with Retry (once, then
// Ignore), Ignore or Abort. Whatever happens: a target the log calls
// written or verified is the master byte for byte, one that is not the
// master is never called good, every target written to is logged once, and
// the totals and the exit status say the same.
TEST_F(GangTest, EveryNthWriteOfADriveFailingLeavesTheReportTrue) {
  for (const bool verify : {true, false}) {
    for (int n = 1; n <= 25; ++n) {
      for (const char answer : {'r', 'i', 'a'}) {
        SCOPED_TRACE("every " + std::to_string(n) + "th write to D: fails, answer " + answer +
                     (verify ? ", VERIFY=YES" : ""));
        auto count = std::make_shared<int>(0);
        int boxes = 0;
        int waits = 0;
        sys.OnWait([&, count] {
          if (++waits > 20) throw std::runtime_error("the run does not end:\n" + Screen());
          if (Shows(" Recommend (A)bort ")) {
            ++boxes;
            sys.Type(std::string(1, answer == 'r' && boxes > 1 ? 'i' : answer));
          } else if (Shows(Prompt(3))) {
            for (uint8_t d : {C, D, E}) sys.InsertDisk(d, blanks[d - C]);
            sys.OnDriveOperation([count, n](std::string_view op, uint8_t drive) -> uint16_t {
              return drive == D && op == "write" && ++*count % n == 0 ? dos::DiskBadSectors : 0;
            });
            sys.Type("o");
          } else if (Shows(ChoiceTitle)) {
            sys.Type("C");
          } else {
            ASSERT_TRUE(Shows(SourcePrompt)) << Screen();
            sys.InsertDisk(1, master);
            sys.Type("o");
          }
        });
        std::vector<std::string> arguments = {"A:", "3"};
        if (verify) arguments.push_back("VERIFY=YES");
        const int status = RunGang(arguments);
        int good = 0, incomplete = 0;
        for (const std::string& line : LogLines()) {
          const std::string drive = Field(line, "drive");
          const auto number = static_cast<uint8_t>(drive[0] - 'A' + 1);
          const std::string result = Field(line, "result");
          if (result == (verify ? "verified" : "written")) {
            ++good;
            EXPECT_TRUE(sys.DiskImage(number) == master) << "called good, not the master: " << line;
          } else {
            EXPECT_EQ(result, "incomplete") << line;
            EXPECT_NE(Field(line, "sectors_not_written"), "0") << line;
            ++incomplete;
          }
        }
        for (uint8_t d : {C, D, E}) {
          if (sys.DiskImage(d) == blanks[d - C]) continue;  // never written to
          EXPECT_FALSE(LogLineOf(std::string(1, char('A' + d - 1)) + ":").empty())
              << "a drive written to is not logged";
        }
        EXPECT_GE(good, 2) << "C: and E: are written whatever D: does";
        EXPECT_TRUE(Said("tamsel: " + Report(good + incomplete, verify ? good : 0, incomplete)))
            << Output();
        EXPECT_EQ(status, answer == 'a' && boxes > 0 ? 2 : incomplete > 0 ? 2 : 0);
        EXPECT_EQ(boxes > 0, n <= 24) << "a drive of 24 chunks meets every n-th write up to 24";
        if (HasFailure()) return;
      }
    }
  }
}

}  // namespace
}  // namespace tamsel
