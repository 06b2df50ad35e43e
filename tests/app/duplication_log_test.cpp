// The duplication log: one line of JSON per target written, saying when,
// by which version, which copy of the run, from what and onto what, with the
// image's fixity and what the copy came to; a line that cannot be written is
// never left in pieces, and every one lost is counted and reported at the end.
#include <openssl/sha.h>

#include <sstream>

#include "run_fixture.h"
#include "system/version.h"

namespace tamsel {
namespace {

constexpr const char* LogWarning = "The duplication log cannot be written:";

std::vector<std::string> Lines(const std::vector<uint8_t>& bytes) {
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Sha256Hex(const std::vector<uint8_t>& data) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(data.data(), data.size(), digest);
  std::ostringstream hex;
  for (unsigned char b : digest) hex << "0123456789abcdef"[b >> 4] << "0123456789abcdef"[b & 15];
  return hex.str();
}

// A line of the log taken apart: its time, which moves with the virtual
// clock while the program waits, and the rest of the line from "version" on.
struct Record {
  std::string time;
  std::string rest;
};
Record Parsed(const std::string& line) {
  const std::string start = "{\"time\":\"";
  const size_t end = line.find("\",\"version\":");
  if (line.rfind(start, 0) != 0 || end == std::string::npos) return {"", line};
  return {line.substr(start.size(), end - start.size()), line.substr(end + 2)};
}

class DuplicationLogTest : public RunTest {
 protected:
  const std::vector<uint8_t> master = FormattedDisk(Floppy144, 1);
  const std::vector<uint8_t> blank = FormattedDisk(Floppy144, 2);
  const std::string log = "copies.jsonl";

  void SourceThen(const std::string& name) {
    When(SourcePrompt, [this, name] {
      sys.InsertDisk(1, master, name);
      sys.Type("o");
    });
  }
  // The target prompt: a blank of that name goes in, `before` sets up the
  // write.
  void TargetThen(const std::string& name, std::function<void()> before = [] {}) {
    When(TargetPrompt, [this, name, before] {
      sys.InsertDisk(1, blank, name);
      before();
      sys.Type("o");
    });
  }
  // The record's fields after the time, in their order.
  std::string Rest(int copy, const std::string& source, const std::string& target,
                   const std::string& result, int notWritten) const {
    return "\"version\":\"" + std::string(ProgramVersion()) + "\",\"copy\":" +
           std::to_string(copy) + ",\"drive\":\"A:\",\"source\":\"" + source +
           "\",\"target\":\"" + target + "\",\"type\":\"1.44M\",\"sha256\":\"" +
           Sha256Hex(master) + "\",\"result\":\"" + result +
           "\",\"sectors_not_written\":" + std::to_string(notWritten) +
           ",\"unreadable_source_sectors\":0,\"lost_image_sectors\":0}";
  }
};

// Each target written gets its line after those the log held: the copies
// are numbered through the whole run, and a new source diskette is named
// from its first target on.
TEST_F(DuplicationLogTest, EachTargetGetsALineNamingItsCopySourceAndTarget) {
  const std::string earlier = "{\"earlier\":true}\n";
  sys.WriteHostFile(log, std::vector<uint8_t>(earlier.begin(), earlier.end()));
  sys.SetEnvironment("TAMSEL_LOG", log);
  sys.SetUtcOffset(60);
  SourceThen("master.img");
  TargetThen("t1.img", [this] { sys.FailDiskWrites(1, dos::DiskBadSectors, 1); });
  When("Disk has bad Sectors.", "i");
  When(ChoiceTitle, "A");  // one more copy
  TargetThen("t2.img");
  When(ChoiceTitle, "B");  // a new source
  SourceThen("second.img");
  TargetThen("t3.img");
  When(ChoiceTitle, "C");
  EXPECT_EQ(Run({"A:", "1", "VERIFY=YES"}), 2) << "the first copy is incomplete";
  const auto lines = Lines(sys.ReadHostFile(log));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "{\"earlier\":true}");
  const std::string expected[] = {Rest(1, "master.img", "t1.img", "incomplete", 120),
                                  Rest(2, "master.img", "t2.img", "verified", 0),
                                  Rest(3, "second.img", "t3.img", "verified", 0)};
  for (size_t i = 0; i < 3; ++i) {
    const Record record = Parsed(lines[i + 1]);
    EXPECT_EQ(record.rest, expected[i]);
    EXPECT_EQ(record.time.size(), 25u) << record.time;
    EXPECT_EQ(record.time.rfind("2026-12-12T12:", 0), 0u) << record.time;
    EXPECT_EQ(record.time.substr(19), "+01:00");
  }
  EXPECT_EQ(LogRecordsLost, 0);
  EXPECT_EQ(sys.StandardOutput().find("log record"), std::string::npos) << sys.StandardOutput();
}

// The time carries its offset from UTC with its sign, also for offsets of
// less than an hour and of hours and minutes.
TEST_F(DuplicationLogTest, TheTimeCarriesItsOffsetFromUtc) {
  struct Case {
    int16_t minutes;
    const char* offset;
  };
  for (const Case& c : {Case{0, "+00:00"}, Case{60, "+01:00"}, Case{-300, "-05:00"},
                        Case{-30, "-00:30"}, Case{345, "+05:45"}, Case{-570, "-09:30"}}) {
    SCOPED_TRACE(c.offset);
    const std::string name = "offset" + std::to_string(c.minutes) + ".jsonl";
    sys.SetEnvironment("TAMSEL_LOG", name);
    sys.SetUtcOffset(c.minutes);
    SourceThen("master.img");
    TargetThen("t.img");
    When(ChoiceTitle, "C");
    EXPECT_EQ(Run({"A:", "1"}), 0);
    const auto lines = Lines(sys.ReadHostFile(name));
    ASSERT_EQ(lines.size(), 1u);
    const Record record = Parsed(lines[0]);
    EXPECT_EQ(record.time.substr(19), c.offset) << record.time;
    EXPECT_EQ(record.rest, Rest(1, "master.img", "t.img", "written", 0))
        << "each run counts from 1";
  }
}

// Under DOITAGAIN the copies are made from the swap file, which the line
// names by its full path.
TEST_F(DuplicationLogTest, ARunFromTheSwapFileNamesItAsTheSource) {
  sys.WriteHostFile(SwapFileName, master);
  sys.SetEnvironment("TAMSEL_LOG", log);
  TargetThen("t1.img");
  When(ChoiceTitle, "C");
  EXPECT_EQ(Run({"A:", "1", "DOITAGAIN"}), 0);
  const auto lines = Lines(sys.ReadHostFile(log));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(Parsed(lines[0]).rest,
            Rest(1, std::string(MemoryPlatform::CurrentDirectory) + "/" + SwapFileName, "t1.img",
                 "written", 0));
}

// A line that finds no room, or no folder, is not written at all and is
// counted; only the first one is said in a box, copying goes on, a line
// written later starts on its own, and the summary says how many are missing.
TEST_F(DuplicationLogTest, EveryLineThatCannotBeWrittenIsCountedAndTheFirstIsShown) {
  struct Case {
    const char* log;
    int copies;
    int lost;  // the first copies find room for part of their line only
    const char* summary;
  };
  for (const Case& c :
       {Case{"full.jsonl", 3, 2, "tamsel: 2 log records could not be written to full.jsonl.\n"},
        Case{"missing/copies.jsonl", 1, 1,
             "tamsel: 1 log record could not be written to missing/copies.jsonl.\n"}}) {
    SCOPED_TRACE(c.log);
    const std::string earlier = "{\"earlier\":true}\n";
    if (c.lost < c.copies) {
      sys.WriteHostFile(c.log, std::vector<uint8_t>(earlier.begin(), earlier.end()));
    }
    sys.SetEnvironment("TAMSEL_LOG", c.log);
    sys.SetAppendRoom(100);
    SourceThen("master.img");
    for (int copy = 1; copy <= c.copies; ++copy) {
      TargetThen("t.img", [this, copy, c] {
        EXPECT_FALSE(Shows(LogWarning)) << Screen();
        if (copy > c.lost) sys.SetAppendRoom(100000);
      });
      if (copy == 1) {
        When(LogWarning, [this] {
          EXPECT_TRUE(Shows("Copying goes on without it."));
          sys.Key(13, scan::Enter);
        });
      }
    }
    When(ChoiceTitle, [this] {
      EXPECT_FALSE(Shows(LogWarning)) << Screen();
      sys.Type("C");
    });
    EXPECT_EQ(Run({"A:", std::to_string(c.copies)}), 2) << "a record of the log is missing";
    EXPECT_EQ(CopiesWritten, c.copies);
    EXPECT_EQ(LogRecordsLost, c.lost);
    EXPECT_NE(sys.StandardOutput().find(c.summary), std::string::npos) << sys.StandardOutput();
    const auto lines = Lines(sys.ReadHostFile(c.log));
    if (c.lost == c.copies) {
      EXPECT_FALSE(sys.HasHostFile("missing")) << "the log's folder is not made";
      continue;
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "{\"earlier\":true}");
    EXPECT_EQ(Parsed(lines[1]).rest, Rest(c.copies, "master.img", "t.img", "written", 0));
  }
}

}  // namespace
}  // namespace tamsel
