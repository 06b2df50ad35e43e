// The error box names what failed: below the table's message, a line with
// the file or device and the system's own reason, when the system gave one.
#include <cerrno>

#include "app/error_box.h"
#include "run_fixture.h"
#include "windows/message_box.h"

namespace tamsel {
namespace {

class ErrorCauseTest : public RunTest {
 protected:
  // The row on which the text starts; 0 when it is not on the screen.
  int RowOf(const std::string& text) const {
    for (int row = 1; row <= 25; ++row) {
      if (sys.RowText(row).find(text) != std::string::npos) return row;
    }
    return 0;
  }
};

TEST_F(ErrorCauseTest, TheBoxAddsTheFileAndTheSystemsReasonBelowTheMessage) {
  struct Case {
    const char* operation;  // the first one of its kind fails
    uint16_t code;
    SystemError cause;
    const char* message;  // the table's line
    const char* line;     // the line below it; empty: none
  };
  const Case cases[] = {
      {"blockwrite", dos::WriteFailed, {ENOSPC, "_Temp.%_%", "No space left on device"},
       "Disk Write Error", "_Temp.%_%: No space left on device"},
      {"create", dos::AccessDenied, {EACCES, "_Temp.%_%", "Permission denied"}, "Access Denied",
       "_Temp.%_%: Permission denied"},
      {"read", dos::DiskBadSectors, {EIO, "/dev/sdb", "Input/output error"},
       "Disk has bad Sectors.", "/dev/sdb: Input/output error"},
      {"write", dos::DiskNotReady, {ENOENT, "/tmp/copies/t1.img", "No such file or directory"},
       "Not reading drive.", "/tmp/copies/t1.img: No such file or directory"},
      // A failure the system gave no reason for: the message alone.
      {"write", dos::DiskNotReady, {}, "Not reading drive.", ""},
  };
  const auto source = FormattedDisk(Floppy144, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.operation) + " " + c.message);
    // The source, then a blank target, at the prompts' Ok.
    sys.QueueDisk(1, source);
    sys.QueueDisk(1, FormattedDisk(Floppy144, 2));
    bool failed = false;
    sys.OnOperation([&](std::string_view operation) -> uint16_t {
      if (failed || operation != c.operation) return 0;
      failed = true;
      return c.code;
    });
    sys.ExplainInjectedFailures(c.cause);
    When(SourcePrompt, "o");
    if (std::string(c.operation) == "write") When(TargetPrompt, "o");
    When("Recommend (A)bort", [&] {
      const int row = RowOf(c.message);
      ASSERT_NE(row, 0);
      if (*c.line != '\0') {
        EXPECT_EQ(RowOf(c.line), row + 1);
      } else {
        EXPECT_EQ(sys.RowText(row + 1).find(':'), std::string::npos) << sys.RowText(row + 1);
      }
      sys.Type("a");
    });
    EXPECT_EQ(Run({"A:"}), 2);
    sys.OnOperation(nullptr);
  }
}

TEST_F(ErrorCauseTest, AReasonBelongsToTheFailureItCameWith) {
  // The swap file fills up; after Retry the next chunk of the source cannot
  // be read, and the system gives no reason for that: the second box says
  // nothing of the full disk.
  const auto source = FormattedDisk(Floppy144, 1);
  sys.InsertDisk(1, source);
  int swapWrites = 0;
  int sourceReads = 0;
  sys.OnOperation([&](std::string_view operation) -> uint16_t {
    if (operation == "blockwrite" && ++swapWrites == 1) return dos::WriteFailed;
    if (operation == "read" && ++sourceReads == 3) return dos::DiskBadSectors;
    return 0;
  });
  sys.ExplainInjectedFailures({ENOSPC, "_Temp.%_%", "No space left on device"});
  When(SourcePrompt, "o");
  When("Disk Write Error", [&] {
    EXPECT_TRUE(Shows("_Temp.%_%: No space left on device"));
    sys.ExplainInjectedFailures({});
    sys.Type("r");
  });
  When("Disk has bad Sectors.", [&] {
    EXPECT_FALSE(Shows("No space left on device"));
    sys.Type("a");
  });
  EXPECT_EQ(Run({"A:"}), 2);
}

TEST(ErrorCauseLine, IsCutAtItsStartToTheWidthOfABox) {
  const std::string folder = "/" + std::string(100, 'f');
  const std::string line =
      CauseLine({ENOENT, folder + "/t1.img", "No such file or directory"});
  EXPECT_EQ(line.size(), static_cast<size_t>(MessageBoxTextWidth));
  EXPECT_EQ(line.rfind("..", 0), 0u) << line;
  EXPECT_TRUE(line.ends_with("f/t1.img: No such file or directory")) << line;
  // Marks of the box's text in a name are shown as "?".
  EXPECT_EQ(CauseLine({EIO, "a~b|c.img", "Input/output error"}), "a?b?c.img: Input/output error");
}

}  // namespace
}  // namespace tamsel
