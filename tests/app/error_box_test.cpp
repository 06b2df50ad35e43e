/*
 * Checks the error box. ErrorMessage turns a code into its table text, and unknown codes get the
 * fallback line. ShowError shows the box for the global ErrorCode in error colours and waits for a
 * key. Retry returns to the caller with ErrorCode cleared and the normal colours back. Abort,
 * which Enter also picks, ends the program. Each test starts from reset globals and a fresh
 * SettingsRecord, because the box reads both.
 */
#include "app/error_box.h"
#include "app/settings.h"
#include "app_fixture.h"
#include "screen/scheme.h"
#include "system/scan_codes.h"

namespace tamsel {
namespace {

class ErrorBoxTest : public LibraryTest {
 protected:
  // ShowError reads the globals and colours, so each test starts from defaults.
  void SetUp() override {
    LibraryTest::SetUp();
    ResetState();
    Settings = new SettingsRecord();
    DefaultColours();
  }
  void TearDown() override {
    // When shutdown has already freed Settings and set it to nullptr, this delete does nothing.
    delete Settings;
    Settings = nullptr;
    LibraryTest::TearDown();
  }
  // Searches all 25 rows, since the box is centred and its row is not fixed.
  bool Shows(const std::string& text) const {
    for (int row = 1; row <= 25; ++row) {
      if (sys.RowText(row).find(text) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(ErrorBoxTest, EveryCodeHasItsMessage) {
  struct Case {
    int16_t code;
    const char* message;
  };
  // Named codes, bare numbers, and unknown codes, including gaps such as 151 and 159, negatives
  // and the int16 minimum 0x8000.
  const Case cases[] = {
      {static_cast<int16_t>(dos::FileNotFound), "^File not Found."},
      {static_cast<int16_t>(dos::PathNotFound), "^Path not found "},
      {static_cast<int16_t>(dos::TooManyOpenFiles), "^Too Many Open Files "},
      {static_cast<int16_t>(dos::AccessDenied), "^Access Denied "},
      {static_cast<int16_t>(dos::InvalidHandle), "Invalid handle"},
      {8, "^Not enough memory. "},
      {10, "^Invalid environment "},
      {11, "^Invalid format "},
      {12, "^Invalid file access code."},
      {15, "^Invalid drive number."},
      {static_cast<int16_t>(dos::NoMoreFiles), "^No More Files Allowed"},
      {static_cast<int16_t>(dos::SharingViolation), "^Cannot use the swap file _Temp.%_%:|^it is another file under a second name."},
      {static_cast<int16_t>(dos::LockViolation), "^The swap file _Temp.%_% is in use:|^another copy run is using it."},
      {static_cast<int16_t>(dos::ReadPastEnd), "^Disk Read Error"},
      {static_cast<int16_t>(dos::WriteFailed), "^Disk Write Error"},
      {150, "^Disk is write-protected."},
      {static_cast<int16_t>(dos::DriveNotReady), "^Drive not ready."},
      {154, "^CRC error in data."},
      {155, "^Bad drive request structure length."},
      {156, "^Disk seek error."},
      {157, "^Unkown media type."},
      {158, "^Sector not found."},
      {160, "^Device write fault."},
      {161, "^Device read fault."},
      {162, "^Hardware failure."},
      {static_cast<int16_t>(dos::DiskBadSectors), "^Disk has bad Sectors."},
      {static_cast<int16_t>(dos::DiskWriteProtected), "^Not able to write data|^You must abort..."},
      {static_cast<int16_t>(dos::DiskSectorNotFound), "^Disk has bad Clusters."},
      {static_cast<int16_t>(dos::DiskCrcError), "^Disk has bad Clusters."},
      {static_cast<int16_t>(dos::DiskNotReady), "^Not reading drive."},
      {0, "^Unknown error"},
      {151, "^Unknown error"},
      {159, "^Unknown error"},
      {1, "^Unknown error"},
      {-1, "^Unknown error"},
      {7, "^Unknown error"},
      {0x0200, "^Unknown error"},
      {0x020D, "^Unknown error"},
      {static_cast<int16_t>(0x8000), "^Unknown error"},
  };
  for (const Case& c : cases) {
    // The code is streamed so that a failing case names itself.
    EXPECT_EQ(ErrorMessage(c.code), c.message) << c.code;
  }
}

TEST_F(ErrorBoxTest, RetryReturnsWithNormalColoursAndNoError) {
  ErrorCode = dos::DriveNotReady;
  sys.Type("a");  // typed ahead: thrown away before the box opens
  // Counts the waits to show that Esc left the box open for a second wait.
  int waits = 0;
  sys.OnWait([&] {
    ++waits;
    // Centred in the box, in the error colours.
    EXPECT_TRUE(Shows("Drive not ready."));
    EXPECT_TRUE(Shows(" Recommend (A)bort "));
    EXPECT_EQ(ColourScheme[scheme::DialogFrame], 0x47);
    if (waits == 1) {
      sys.Key(27, scan::Esc);  // Esc answers nothing: the box stays
    } else {
      sys.Type("R");
    }
  });
  // -1 means ShowError returned and the program was not ended.
  EXPECT_EQ(sys.RunProgram([] { ShowError(); }), -1);
  EXPECT_EQ(waits, 2);
  // Retry clears ErrorCode and leaves 2 in DialogResult.
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(DialogResult, 2);
  EXPECT_EQ(ColourScheme[scheme::DialogFrame], 0x70);
  EXPECT_EQ(ColourScheme[scheme::Button], 0x4F);
  EXPECT_EQ(ColourScheme[scheme::ButtonHotKey], 0x4E);
  EXPECT_TRUE(sys.CursorHidden());
}

TEST_F(ErrorBoxTest, TheTwoLinesOfTheWriteProtectMessageAreCentred) {
  ErrorCode = dos::DiskWriteProtected;
  sys.OnWait([&] {
    int first = 0;
    // Stops at the first row holding the line, so the second line is taken as the row below it.
    for (int row = 1; row <= 25 && first == 0; ++row) {
      if (sys.RowText(row).find("Not able to write data") != std::string::npos) first = row;
    }
    ASSERT_NE(first, 0);
    const std::string a = sys.RowText(first);
    const std::string b = sys.RowText(first + 1);
    const size_t aAt = a.find("Not able to write data");
    const size_t bAt = b.find("You must abort...");
    ASSERT_NE(bAt, std::string::npos);
    // Centred over the same box: equal room either side, give or take one.
    const int aLeft = int(aAt), aRight = int(a.size() - aAt - 22);
    const int bLeft = int(bAt), bRight = int(b.size() - bAt - 17);
    EXPECT_LE(std::abs(aLeft - aRight), 1);
    EXPECT_LE(std::abs(bLeft - bRight), 1);
    sys.Type("r");
  });
  sys.RunProgram([] { ShowError(); });
  EXPECT_EQ(ErrorCode, 0);
}

TEST_F(ErrorBoxTest, AbortEndsTheProgramAndEnterMeansAbort) {
  ErrorCode = dos::AccessDenied;
  sys.OnWait([&] { sys.Key(13, scan::Enter); });
  // Enter picks the recommended Abort, and the program ends with status 2.
  EXPECT_EQ(sys.RunProgram([] { ShowError(); }), 2);
  EXPECT_EQ(Settings, nullptr) << "freed by the shutdown";
}

}  // namespace
}  // namespace tamsel
