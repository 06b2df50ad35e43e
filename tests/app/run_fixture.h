// Whole runs of the duplicator on the in-memory platform: the program starts
// from its entry with a command line and a scripted conversation answers its
// prompts, each step checking that the expected prompt is on the screen.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/startup.h"
#include "app/state.h"
#include "app_fixture.h"
#include "support/memory_platform.h"

namespace tamsel {

// Scan codes of the keys the conversations use.
namespace scan {
inline constexpr uint8_t Esc = 0x01;
inline constexpr uint8_t Enter = 0x1C;
inline constexpr uint8_t CtrlC = 0x2E;
inline constexpr uint8_t AltX = 0x2D;
inline constexpr uint8_t F1 = 0x3B;
}  // namespace scan

// The in-memory machine, with a drive that can be told to stop answering the
// readiness test for a while, as when a diskette is pulled out after it was
// measured and then put back.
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

 private:
  int notReady_ = 0;
};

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

}  // namespace tamsel
