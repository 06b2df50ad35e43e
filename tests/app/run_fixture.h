// Whole runs of the duplicator on the in-memory platform: the program starts
// from its entry with a command line and a scripted conversation answers its
// prompts, each step checking that the expected prompt is on the screen.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/startup.h"
#include "app/state.h"
#include "app_fixture.h"
#include "support/memory_platform.h"
#include "system/scan_codes.h"

namespace tamsel {

// The in-memory machine, with faults that come and go: a drive that stops
// answering the readiness test for a while (a diskette pulled out after it
// was measured and put back), sector writes that fail or that are reported
// done without reaching the diskette, flushes that fail, and file transfers
// that come up short.
class RunPlatform : public MemoryPlatform {
 public:
  void FailReadinessTests(int times) { notReady_ = times; }
  uint8_t DriveParameterBlock(uint8_t drive) override {
    if (notReady_ > 0) {
      --notReady_;
      return 0xFF;
    }
    return MemoryPlatform::DriveParameterBlock(drive);
  }

  // After `skip` sector writes, the next `times` fail with the code, or,
  // with code 0, are reported done and change nothing.
  void FailDiskWrites(int times, uint16_t code, int skip = 0) {
    failedWrites_ = times;
    writeFailure_ = code;
    writesBeforeFailure_ = skip;
  }
  uint16_t AbsoluteDiskWrite(uint8_t drive, uint16_t count, uint16_t first,
                             const uint8_t* buffer) override {
    {
      std::lock_guard hold(faults_);
      ++diskWrites_;
      if (writesBeforeFailure_ > 0) {
        --writesBeforeFailure_;
      } else if (failedWrites_ > 0) {
        --failedWrites_;
        return writeFailure_;
      }
    }
    return MemoryPlatform::AbsoluteDiskWrite(drive, count, first, buffer);
  }

  int DiskWrites() const { return diskWrites_; }

  // The next `times` resets fail to flush the drive with the code.
  void FailDiskResets(int times, uint16_t code) {
    failedResets_ = times;
    resetFailure_ = code;
  }
  uint16_t DiskReset(uint8_t drive) override {
    const uint16_t flushed = MemoryPlatform::DiskReset(drive);
    std::lock_guard hold(faults_);
    if (failedResets_ == 0) return flushed;
    --failedResets_;
    return resetFailure_;
  }

  // After `skip` whole block writes (or reads), the next one moves half of
  // its records and reports that count with no error, as a full disk or a
  // file cut short does.
  void ShortenBlockWrite(int skip) { writesBeforeShort_ = skip; }
  void ShortenBlockRead(int skip) { readsBeforeShort_ = skip; }
  void BlockWrite(FileHandle file, const uint8_t* buffer, uint16_t records,
                  uint16_t* moved) override {
    MemoryPlatform::BlockWrite(file, buffer, Shortened(writesBeforeShort_, records), moved);
  }
  void BlockRead(FileHandle file, uint8_t* buffer, uint16_t records, uint16_t* moved) override {
    MemoryPlatform::BlockRead(file, buffer, Shortened(readsBeforeShort_, records), moved);
  }

 private:
  static uint16_t Shortened(int& before, uint16_t records) {
    if (before < 0) return records;
    return before-- == 0 ? static_cast<uint16_t>(records / 2) : records;
  }

  // The drive faults are counted down by the gang's threads too.
  std::mutex faults_;
  int notReady_ = 0;
  int diskWrites_ = 0;
  int failedResets_ = 0;
  uint16_t resetFailure_ = 0;
  int failedWrites_ = 0;
  int writesBeforeFailure_ = 0;
  uint16_t writeFailure_ = 0;
  int writesBeforeShort_ = -1;
  int readsBeforeShort_ = -1;
};

// The lines of a file of the machine (the duplication log).
inline std::vector<std::string> FileLines(const MemoryPlatform& sys, const std::string& name) {
  const auto bytes = sys.ReadHostFile(name);
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The value of a key of a log line: a string's text, or a number as written.
inline std::string LogField(const std::string& line, const std::string& key) {
  const std::string mark = "\"" + key + "\":";
  size_t at = line.find(mark);
  if (at == std::string::npos) return {};
  at += mark.size();
  if (line[at] == '"') return line.substr(at + 1, line.find('"', at + 1) - at - 1);
  return line.substr(at, line.find_first_of(",}", at) - at);
}

class RunTest : public ::testing::Test {
 protected:
  struct Step {
    std::string expect;  // text that must be on the screen when the program waits
    std::function<void()> act;
  };

  void SetUp() override {
    SetPlatform(&sys);
    sys.OnWait([this] { NextStep(); });
  }
  void TearDown() override {
    if (Settings == nullptr) ResetState();
    SetPlatform(nullptr);
  }

  // Runs the program with the command line; the exit code.
  int Run(const std::vector<std::string>& parameters) {
    int code = sys.RunProgram([&] { StartUp(parameters); });
    EXPECT_TRUE(steps.empty()) << steps.size() << " steps not reached, next: "
                               << (steps.empty() ? "" : steps.front().expect);
    EXPECT_EQ(Settings, nullptr) << "the settings record is freed";
    return code;
  }

  // When the program next waits for input, `expect` must be on the screen;
  // then `act` answers (typing keys, changing drives, reading the screen).
  void When(std::string expect, std::function<void()> act) {
    steps.push_back({std::move(expect), std::move(act)});
  }
  void When(std::string expect, std::string keys) {
    When(std::move(expect), [this, keys] { sys.Type(keys); });
  }
  void WhenKey(std::string expect, uint8_t character, uint8_t scanCode) {
    When(std::move(expect), [this, character, scanCode] { sys.Key(character, scanCode); });
  }

  bool Shows(const std::string& text) const {
    for (int row = 1; row <= 25; ++row) {
      if (sys.RowText(row).find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::string Screen() const {
    std::string all;
    for (int row = 1; row <= 25; ++row) all += sys.RowText(row) + "\n";
    return all;
  }
  std::string Trimmed(int row) const {
    std::string text = sys.RowText(row);
    size_t first = text.find_first_not_of(' ');
    size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
  }

  // The prompts of a duplication.
  static constexpr const char* SourcePrompt = "Insert SOURCE diskette in drive";
  static constexpr const char* TargetPrompt = "Insert a blank formated diskette";
  static constexpr const char* ChoiceTitle = "Choice";
  static constexpr const char* Overwrite = "This disk contains files.";
  static constexpr const char* SizeError = "inserted a disk that is not the same size";
  static constexpr const char* Question = "Are you sure you want to exit now?";

  RunPlatform sys;
  std::deque<Step> steps;

 private:
  void NextStep() {
    if (steps.empty()) throw std::runtime_error("the program waits after the last step:\n" + Screen());
    Step step = std::move(steps.front());
    steps.pop_front();
    if (!Shows(step.expect)) {
      throw std::runtime_error("expected \"" + step.expect + "\" on the screen:\n" + Screen());
    }
    step.act();
  }
};

// A duplication of a 1.44M master onto blanks, the steps of which a test
// puts together.
class CopyTest : public RunTest {
 protected:
  // A master with a pattern of its own in every data sector, and a blank.
  const std::vector<uint8_t> master = FormattedDisk(Floppy144, 1);
  const std::vector<uint8_t> blank = FormattedDisk(Floppy144, 2);

  // The source prompt: the image (the master when none is given) goes in.
  void SourceThen(const std::vector<uint8_t>& image = {}) {
    When(SourcePrompt, [this, image] {
      sys.InsertDisk(1, image.empty() ? master : image);
      sys.Type("o");
    });
  }
  // The target prompt: a blank goes in, `setUp` prepares what goes wrong.
  void TargetThen(std::function<void()> setUp = [] {}) {
    When(TargetPrompt, [this, setUp] {
      sys.InsertDisk(1, blank);
      setUp();
      sys.Type("o");
    });
  }
  // The choice menu: the target is kept in `target`, `check` looks at the
  // screen, and the program ends.
  std::vector<uint8_t> target;
  void ChoiceThenEnd(std::function<void()> check = [] {}) {
    When(ChoiceTitle, [this, check] {
      target = sys.DiskImage(1);
      check();
      sys.Type("C");
    });
  }
};

}  // namespace tamsel
