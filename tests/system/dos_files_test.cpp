// The DOS rules of the file services that every platform answers through:
// the results of system errors and short transfers, the directory search
// over a folder's entries and the handles of open files.
#include "system/dos_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace tamsel {
namespace {

// ENOSPC, EFBIG, EDQUOT and EIO all become WriteFailed, while EACCES and EBADF map to their own
// codes.
TEST(DosWriteErrorOf, OutOfRoomIsAWriteFaultOtherErrorsKeepTheirCodes) {
  struct Case {
    int error;
    uint16_t code;
  };
  for (const Case& c : {Case{ENOSPC, dos::WriteFailed}, Case{EFBIG, dos::WriteFailed},
                        Case{EDQUOT, dos::WriteFailed}, Case{EIO, dos::WriteFailed},
                        Case{EACCES, dos::AccessDenied}, Case{EBADF, dos::InvalidHandle}}) {
    EXPECT_EQ(DosWriteErrorOf(c.error), c.code) << c.error;
  }
}

// ENOENT depends on folderExists, and ENOTDIR is PathNotFound either way. EIO on open becomes
// AccessDenied, unlike on write.
TEST(DosOpenErrorOf, AMissingNameInAMissingFolderIsAMissingPath) {
  struct Case {
    int error;
    bool folderExists;
    uint16_t code;
  };
  for (const Case& c : {Case{ENOENT, true, dos::FileNotFound}, Case{ENOENT, false, dos::PathNotFound},
                        Case{ENOTDIR, true, dos::PathNotFound}, Case{EACCES, false, dos::AccessDenied},
                        Case{EMFILE, true, dos::TooManyOpenFiles}, Case{EIO, true, dos::AccessDenied}}) {
    EXPECT_EQ(DosOpenErrorOf(c.error, c.folderExists), c.code) << c.error << " " << c.folderExists;
  }
}

// With no error, fewer whole records than asked (1 of 4) fail only without a count, as ReadPastEnd
// or WriteFailed; 0 of 0 is no failure. A system error fails even with a count, and ENOSPC gives
// WriteFailed on a read too.
TEST(BlockTransferResults, AShortTransferIsAnErrorOnlyWithoutACount) {
  struct Case {
    int error;
    bool counted;
    size_t whole;
    uint16_t records;
    uint16_t read;
    uint16_t write;
  };
  for (const Case& c : {Case{0, false, 4, 4, 0, 0}, Case{0, true, 4, 4, 0, 0},
                        Case{0, true, 1, 4, 0, 0},
                        Case{0, false, 1, 4, dos::ReadPastEnd, dos::WriteFailed},
                        Case{0, false, 0, 0, 0, 0},
                        Case{EIO, true, 4, 4, dos::ReadPastEnd, dos::WriteFailed},
                        Case{ENOSPC, true, 1, 4, dos::WriteFailed, dos::WriteFailed},
                        Case{EBADF, false, 0, 4, dos::InvalidHandle, dos::InvalidHandle}}) {
    // Labels any failure with the error, the counted flag and whole/records.
    SCOPED_TRACE(std::to_string(c.error) + (c.counted ? " counted " : " ") +
                 std::to_string(c.whole) + "/" + std::to_string(c.records));
    EXPECT_EQ(BlockReadResult(c.error, c.counted, c.whole, c.records), c.read);
    EXPECT_EQ(BlockWriteResult(c.error, c.counted, c.whole, c.records), c.write);
  }
}

TEST(FindInFolder, TheFirstMatchingEntryWithDirectoriesOnlyWhenAsked) {
  // Order matters because the first match wins, so 'S*.*' finds the directory SUB before sub.txt.
  const std::vector<FolderEntry> entries = {{"SUB", true, 4096},
                                            {"sub.txt", false, 12},
                                            {"HUGE.IMG", false, 0x1'0000'0000ull},
                                            {"_Temp.%_%", false, 0}};
  struct Case {
    const char* mask;
    uint8_t attributes;
    uint16_t error;
    int32_t size;
  };
  // Directories report size 0 and are skipped without the Dir bit, so 'SUB*' with 07h reaches
  // sub.txt. Matching ignores case, and the 4-GiB size is held at 7FFFFFFFh.
  for (const Case& c : {Case{"SUB", dos::AnyEntry, 0, 0}, Case{"SUB", 0x07, dos::NoMoreFiles, 0},
                        Case{"SUB*", 0x07, 0, 12}, Case{"S*.*", dos::AnyEntry, 0, 0},
                        Case{"huge.img", dos::AnyFileNoLabel, 0, 0x7FFFFFFF},
                        Case{"_TEMP.%_%", dos::AnyEntry, 0, 0},
                        Case{"*.INI", dos::AnyEntry, dos::NoMoreFiles, 0}}) {
    FindResult r = FindInFolder(entries, c.mask, c.attributes);
    EXPECT_EQ(r.error, c.error) << c.mask;
    EXPECT_EQ(r.size, c.size) << c.mask;
  }
  EXPECT_EQ(FindInFolder({}, "*.*", dos::AnyEntry).error, dos::NoMoreFiles);
}

// Handles begin at 5, and a freed one is not handed out again here: after 5 is removed, the next
// handle is 7. Handle 0 finds nothing.
TEST(FileTable, HandlesStartAtFiveAndAreNotReusedWhileOpen) {
  FileTable<int> table;
  const FileHandle first = table.Add(10);
  const FileHandle second = table.Add(20);
  EXPECT_EQ(first, 5);
  EXPECT_EQ(second, 6);
  table.Remove(first);
  EXPECT_EQ(table.Find(first), nullptr);
  ASSERT_NE(table.Find(second), nullptr);
  EXPECT_EQ(*table.Find(second), 20);
  EXPECT_EQ(table.Add(30), 7);
  EXPECT_EQ(table.Find(0), nullptr);
  EXPECT_EQ(table.Files().size(), 2u);
  // Use returns the file just as Find does and leaves ioResult alone on success. For an unknown
  // handle it returns null and sets InvalidHandle.
  uint16_t ioResult = 0;
  EXPECT_EQ(table.Use(second, ioResult), table.Find(second));
  EXPECT_EQ(ioResult, 0);
  EXPECT_EQ(table.Use(first, ioResult), nullptr);
  EXPECT_EQ(ioResult, dos::InvalidHandle);
}

}  // namespace
}  // namespace tamsel
