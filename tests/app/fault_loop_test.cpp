// A two-target VERIFY=YES run in which one drive or file operation fails:
// the first, then the second, and so on to the run's last, each answered
// with Retry, Ignore or Abort wherever a box asks. After every run what is
// reported must be true: a target logged verified is the master byte for
// byte, every other target the run touched is logged incomplete or
// salvaged, the summary counts the same, and the exit status is 0 only when
// every copy was verified.
#include <map>
#include <memory>
#include <sstream>

#include "run_fixture.h"

namespace tamsel {
namespace {

class FaultLoopTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (Settings == nullptr) ResetState();
    SetPlatform(nullptr);
  }
  // A fresh machine for every run: nothing of one run's diskettes stays.
  std::unique_ptr<RunPlatform> machine;
  RunPlatform& Fresh() {
    machine = std::make_unique<RunPlatform>();
    SetPlatform(machine.get());
    return *machine;
  }
  bool Shows(const std::string& text) const {
    for (int row = 1; row <= 25; ++row) {
      if (machine->RowText(row).find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::string Screen() const {
    std::string all;
    for (int row = 1; row <= 25; ++row) all += machine->RowText(row) + "\n";
    return all;
  }

  const std::vector<uint8_t> master = FormattedDisk(Floppy720, 1);
  const std::vector<uint8_t> blank = FormattedDisk(Floppy720, 2);
  static constexpr const char* Log = "copies.jsonl";

  struct Outcome {
    int status = -1;
    int boxes = 0;                           // error boxes answered
    std::map<std::string, uint64_t> named;   // target name -> its diskette
    std::vector<uint64_t> touched;           // diskettes a write was tried on
    std::vector<std::string> lines;          // the log
    std::string output;
  };

  // The failure an operation gets: what the drive or the file services
  // would give for it.
  static uint16_t FailureOf(std::string_view operation) {
    if (operation == "read" || operation == "write" || operation == "reset") {
      return dos::DiskBadSectors;
    }
    if (operation == "blockwrite") return dos::WriteFailed;
    if (operation == "blockread") return dos::ReadPastEnd;
    return dos::AccessDenied;
  }

  // One run with the n-th operation failing (0: none), every box answered
  // with `answer` ('r', 'i' or 'a'; a box without Ignore gets Retry). The
  // count of operations the run made goes to `operations`.
  Outcome RunWithFailure(int n, char answer, int& operations) {
    RunPlatform& sys = Fresh();
    Outcome out;
    sys.WriteHostFile(Log, {});
    sys.WriteHostFile(SwapFileName, {});
    sys.SetEnvironment("TAMSEL_LOG", Log);
    int count = 0;
    sys.OnOperation([&](std::string_view operation) -> uint16_t {
      if (operation == "write") out.touched.push_back(sys.DiskSerial(1));
      return ++count == n ? FailureOf(operation) : 0;
    });
    int targets = 0;
    sys.OnWait([&] {
      if (++out.boxes > 200) throw std::runtime_error("the run does not end:\n" + Screen());
      if (Shows("Insert SOURCE diskette in drive")) {
        sys.InsertDisk(1, master, "master.img");
        sys.Type("o");
      } else if (Shows("Insert a blank formated diskette")) {
        if (++targets > 6) throw std::runtime_error("too many target prompts");
        const std::string name = "t" + std::to_string(targets) + ".img";
        sys.InsertDisk(1, blank, name);
        out.named[name] = sys.DiskSerial(1);
        sys.Type("o");
      } else if (Shows(" Recommend (A)bort ")) {
        const bool ignore = Shows("Ignore");
        sys.Type(std::string(1, answer == 'i' && !ignore ? 'r' : answer));
        return;
      } else if (Shows("Choice")) {
        sys.Type("C");
      } else {
        // A box with one button (a refused target, the log's warning).
        sys.Key(13, scan::Enter);
      }
      --out.boxes;
    });
    out.status = sys.RunProgram([] { StartUp({"A:", "2", "VERIFY=YES"}); });
    sys.OnOperation(nullptr);
    operations = count;
    out.lines = FileLines(sys, Log);
    out.output = sys.StandardOutput();
    return out;
  }

  static std::string Field(const std::string& line, const std::string& key) {
    return LogField(line, key);
  }

  // The invariants of one run; a failure names the run.
  void Check(const Outcome& out, int n, char answer) {
    const RunPlatform& sys = *machine;
    SCOPED_TRACE(std::string("operation ") + std::to_string(n) + " fails, answer " + answer);
    int verified = 0, incomplete = 0, salvaged = 0;
    std::map<uint64_t, int> logged;
    for (const std::string& line : out.lines) {
      const std::string result = Field(line, "result");
      const auto named = out.named.find(Field(line, "target"));
      ASSERT_NE(named, out.named.end()) << line;
      ++logged[named->second];
      if (result == "verified") {
        ++verified;
        EXPECT_TRUE(sys.DiskBySerial(named->second) == master) << "verified but not the master: " << line;
      } else if (result == "incomplete") {
        ++incomplete;
        EXPECT_NE(Field(line, "sectors_not_written"), "0") << line;
      } else if (result == "salvaged") {
        ++salvaged;
      } else {
        ADD_FAILURE() << "a target neither verified, incomplete nor salvaged: " << line;
      }
    }
    for (uint64_t serial : out.touched) {
      if (serial == 0) continue;  // a write tried on an empty drive
      EXPECT_EQ(logged[serial], 1) << "a target written to is not logged once";
    }
    for (const auto& [serial, times] : logged) EXPECT_EQ(times, 1);
    const size_t written = out.lines.size();
    std::string summary = "tamsel: " + std::to_string(written) + (written == 1 ? " copy" : " copies") +
                          " written, " + std::to_string(verified) + " verified, " +
                          std::to_string(incomplete) + " incomplete";
    if (salvaged > 0) summary += ", " + std::to_string(salvaged) + " salvaged";
    EXPECT_NE(out.output.find(summary + ".\n"), std::string::npos) << summary << "\n" << out.output;
    const bool allVerified = incomplete == 0 && salvaged == 0;
    if (answer == 'a' && out.boxes > 0) {
      EXPECT_EQ(out.status, 2) << "Abort ends a failed run";
    } else {
      EXPECT_EQ(out.status, allVerified ? 0 : 2);
    }
    if (answer == 'r') {
      EXPECT_TRUE(allVerified) << "Retry of a failure that passes mends every copy";
      EXPECT_GE(verified, 1);
    }
  }
};

TEST_F(FaultLoopTest, EveryFailedOperationLeavesTheReportTrue) {
  int total = 0;
  const Outcome clean = RunWithFailure(0, 'r', total);
  ASSERT_EQ(clean.status, 0);
  ASSERT_EQ(clean.lines.size(), 2u);
  ASSERT_GT(total, 100) << "the run's operations are counted";
  for (char answer : {'r', 'i', 'a'}) {
    for (int n = 1; n <= total; ++n) {
      int operations = 0;
      const Outcome out = RunWithFailure(n, answer, operations);
      Check(out, n, answer);
      if (HasFailure()) return;  // the first run that breaks an invariant is the one to read
    }
  }
}

}  // namespace
}  // namespace tamsel
