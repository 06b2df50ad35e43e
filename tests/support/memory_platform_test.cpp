// The in-memory platform stands under every other test; a fault in its
// script, clock, drives or files would hide faults elsewhere.
#include "support/memory_platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "system/boot_sector.h"

namespace tamsel {
namespace {

// A freshly formatted diskette image: only the boot sector's parameter block.
std::vector<uint8_t> Formatted(uint16_t sectors, uint8_t perCluster, uint16_t rootEntries,
                               uint16_t perFat) {
  std::vector<uint8_t> image(size_t{sectors} * SectorBytes, 0);
  image[11] = 0x00;
  image[12] = 0x02;  // 512 bytes a sector
  image[13] = perCluster;
  image[14] = 1;  // reserved sectors
  image[16] = 2;  // FATs
  image[17] = static_cast<uint8_t>(rootEntries);
  image[18] = static_cast<uint8_t>(rootEntries >> 8);
  image[19] = static_cast<uint8_t>(sectors);
  image[20] = static_cast<uint8_t>(sectors >> 8);
  image[22] = static_cast<uint8_t>(perFat);
  return image;
}

std::vector<uint8_t> Formatted144() { return Formatted(2880, 1, 224, 9); }

// Puts an entry into the root directory of a 1.44M image (sector 19 on).
void PutRootEntry(std::vector<uint8_t>& image, int index, std::string_view name11, uint8_t attr,
                  uint32_t size) {
  uint8_t* entry = image.data() + 19 * SectorBytes + index * 32;
  std::copy(name11.begin(), name11.end(), entry);
  entry[11] = attr;
  for (int i = 0; i < 4; ++i) entry[28 + i] = static_cast<uint8_t>(size >> (8 * i));
}

TEST(MemoryPlatformScript, KeysComeBeforeALaterClickAndEveryMouseChangeIsSeen) {
  MemoryPlatform sys;
  sys.InstallMouse(2);
  sys.MouseReset();
  sys.Key(27, 1);
  sys.MousePress(button::Left, 10, 5, shift::Ctrl);
  sys.Key('x', 0x2D);
  sys.MouseRelease(10, 5);

  // Esc is there at once; the click waits for the program to wait.
  ASSERT_TRUE(sys.KeystrokeWaiting());
  EXPECT_EQ(sys.MouseReadState().buttons, 0);
  EXPECT_EQ(sys.ReadKeystroke(true).character, 27);
  EXPECT_EQ(sys.MouseReadState().buttons, 0);
  sys.WaitForInput(10);

  // Every reading until the next wait sees the press, and the key typed
  // after the click comes only once the click has been seen.
  EXPECT_FALSE(sys.KeystrokeWaiting());
  for (int reading = 0; reading < 3; ++reading) {
    MouseState pressed = sys.MouseReadState();
    EXPECT_EQ(pressed.buttons, button::Left);
    EXPECT_EQ(pressed.x / 8 + 1, 10);
    EXPECT_EQ(pressed.y / 8 + 1, 5);
  }
  EXPECT_EQ(sys.ShiftFlags() & shift::Ctrl, shift::Ctrl);
  EXPECT_TRUE(sys.KeystrokeWaiting());
  EXPECT_EQ(sys.ReadKeystroke(true).character, 'x');

  sys.WaitForInput(10);
  EXPECT_EQ(sys.MouseReadState().buttons, 0);
  EXPECT_EQ(sys.MouseReleaseData(0).count, 1);
  EXPECT_EQ(sys.MouseReleaseData(0).count, 0);
  EXPECT_TRUE(sys.ScriptDone());
}

TEST(MemoryPlatformScript, AWaitWithNothingScriptedFailsInsteadOfHanging) {
  MemoryPlatform sys;
  EXPECT_THROW(sys.ReadKeystroke(true), ScriptExhausted);

  // A callback that answers lets the program go on; one that scripts
  // nothing fails just the same.
  int calls = 0;
  sys.OnWait([&] {
    ++calls;
    if (calls == 1) sys.Key('y', 0x15);
  });
  EXPECT_EQ(sys.ReadKeystroke(true).character, 'y');
  EXPECT_THROW(sys.ReadKeystroke(true), ScriptExhausted);
  EXPECT_EQ(calls, 2);
}

TEST(MemoryPlatformScript, APauseHoldsLaterEventsUntilTheWaitsHaveRunThatLong) {
  MemoryPlatform sys;
  sys.SetTime(10, 0, 0);
  sys.Pause(1000);
  sys.Key('a', 0x1E);
  uint32_t start = sys.TickCount();
  int waits = 0;
  while (!sys.KeystrokeWaiting()) {
    sys.WaitForInput(10);
    ++waits;
  }
  // About 18.2 ticks a second; the polls themselves move the clock too.
  EXPECT_GE(sys.TickCount() - start, 18u);
  EXPECT_LE(sys.TickCount() - start, 20u);
  EXPECT_GE(waits, 90);
  EXPECT_LE(waits, 100);
}

TEST(MemoryPlatformScript, FlushDropsOnlyWhatHasBeenTyped) {
  MemoryPlatform sys;
  sys.Type("ab");
  sys.Pause(50);
  sys.Type("c");
  sys.FlushTypeAhead();
  EXPECT_FALSE(sys.KeystrokeWaiting());
  EXPECT_EQ(sys.ReadKeystroke(true).character, 'c');
  EXPECT_EQ(sys.Flushes(), 1);
}

TEST(MemoryPlatformClock, TimeOfDayAndTicksFollowTheVirtualClock) {
  MemoryPlatform sys;
  sys.SetTime(18, 12, 30, 99);
  DosTime t = sys.GetTime();
  EXPECT_EQ(t.hours, 18);
  EXPECT_EQ(t.minutes, 12);
  EXPECT_EQ(t.seconds, 30);
  EXPECT_EQ(t.hundredths, 99);
  sys.Delay(20);  // crosses into the next second
  EXPECT_EQ(sys.GetTime().seconds, 31);

  sys.SetTime(0, 0, 10);
  EXPECT_EQ(sys.TickCount(), 182u);
  sys.SetTime(23, 59, 59, 99);
  sys.Delay(20);  // past midnight
  EXPECT_EQ(sys.GetTime().hours, 0);
  EXPECT_LT(sys.TickCount(), 2u);
}

TEST(MemoryPlatformSpeaker, TonesAreLoggedWithTheirLength) {
  MemoryPlatform sys;
  sys.SpeakerOn(880);
  sys.Delay(100);
  sys.SpeakerOn(1320);
  sys.Delay(50);
  sys.SpeakerOff();
  EXPECT_EQ(sys.Tones(), (std::vector<Tone>{{880, 100}, {1320, 50}}));
  EXPECT_FALSE(sys.SpeakerSounding());
}

TEST(MemoryPlatformExit, TheExitCodeComesBackToTheTest) {
  MemoryPlatform sys;
  bool after = false;
  EXPECT_EQ(sys.RunProgram([&] {
    sys.Exit(0);
    after = true;
  }),
            0);
  EXPECT_FALSE(after);
  EXPECT_TRUE(sys.Exited());
  EXPECT_EQ(sys.RunProgram([] {}), -1);
  EXPECT_FALSE(sys.Exited());
}

TEST(MemoryPlatformScreen, CellsReadBackAsUnicodeAndAttributes) {
  MemoryPlatform sys;
  EXPECT_EQ(sys.RowText(25), std::string(80, ' '));
  sys.PokeCell(1, 1, 0xDA, 0x1F);
  sys.PokeCell(2, 1, 0xC4, 0x1F);
  sys.PokeCell(3, 1, 'A', 0x70);
  EXPECT_EQ(sys.TextAt(1, 1, 3), "┌─A");
  EXPECT_EQ(sys.AttrAt(3, 1), 0x70);
  EXPECT_EQ(sys.VideoMemory()[4], 'A');
  EXPECT_THROW(sys.CharAt(81, 1), std::out_of_range);
}

TEST(MemoryPlatformDrives, SizesFaultsAndDisketteChanges) {
  MemoryPlatform sys;
  EXPECT_EQ(sys.DiskSize(1), -1);
  EXPECT_NE(sys.DriveParameterBlock(1), 0);
  std::vector<uint8_t> buffer(4 * SectorBytes, 0xEE);
  EXPECT_EQ(sys.AbsoluteDiskRead(0, 4, 0, buffer.data()), dos::DiskNotReady);

  std::vector<uint8_t> source = Formatted144();
  source[SectorBytes * 2] = 0x42;
  sys.InsertDisk(1, source);
  EXPECT_EQ(sys.DiskSize(1), 1457664);
  EXPECT_EQ(sys.DriveParameterBlock(1), 0);
  EXPECT_EQ(sys.DriveMediumName(1), "A.img") << "a diskette without a name is named by its drive";
  EXPECT_EQ(sys.AbsoluteDiskRead(0, 4, 0, buffer.data()), 0);
  EXPECT_EQ(buffer[SectorBytes * 2], 0x42);

  // A bad sector fails the transfer; the sectors before it arrive.
  sys.SetBadSector(1, 3, false, dos::DiskBadSectors);
  std::fill(buffer.begin(), buffer.end(), 0);
  EXPECT_EQ(sys.AbsoluteDiskRead(0, 4, 0, buffer.data()), dos::DiskBadSectors);
  EXPECT_EQ(buffer[SectorBytes * 2], 0x42);
  EXPECT_EQ(sys.AbsoluteDiskRead(0, 1, 2880, buffer.data()), dos::DiskSectorNotFound);

  sys.SetWriteProtected(1, true);
  EXPECT_EQ(sys.AbsoluteDiskWrite(0, 1, 5, buffer.data()), dos::DiskWriteProtected);
  sys.SetWriteProtected(1, false);
  buffer[0] = 0x99;
  EXPECT_EQ(sys.AbsoluteDiskWrite(0, 1, 5, buffer.data()), 0);
  EXPECT_EQ(sys.DiskImage(1)[5 * SectorBytes], 0x99);

  // The next diskette goes in, with its name, when the user confirms, not before.
  sys.QueueDisk(1, Formatted(720, 2, 112, 2), "second.img");
  EXPECT_EQ(sys.DiskSize(1), 1457664);
  EXPECT_EQ(sys.DriveMediumName(1), "A.img");
  sys.NewDisketteConfirmed(1);
  EXPECT_EQ(sys.DiskSize(1), 362496);
  EXPECT_EQ(sys.DriveMediumName(1), "second.img");
  EXPECT_EQ(sys.Confirmations(1), 1);
  sys.NewDisketteConfirmed(1);  // nothing queued: the same diskette stays
  EXPECT_EQ(sys.DiskSize(1), 362496);
  sys.EjectDisk(1);
  EXPECT_EQ(sys.DriveMediumName(1), "");
}

TEST(MemoryPlatformDrives, FailedReadsKeepEveryReadableSector) {
  MemoryPlatform sys;
  std::vector<uint8_t> image = Formatted144();
  for (uint16_t s = 10; s < 16; ++s) image[size_t{s} * SectorBytes + 7] = static_cast<uint8_t>(s);
  sys.InsertDisk(1, image);
  sys.SetBadSector(1, 11, false, dos::DiskBadSectors);
  sys.SetBadSector(1, 13, false, dos::DiskCrcError);
  std::vector<uint8_t> buffer(6 * SectorBytes, 0xEE);
  // The first failure is reported; the buffer holds zeros exactly there.
  EXPECT_EQ(sys.AbsoluteDiskRead(0, 6, 10, buffer.data()), dos::DiskBadSectors);
  for (uint16_t s = 10; s < 16; ++s) {
    const uint8_t* sector = buffer.data() + size_t(s - 10) * SectorBytes;
    bool bad = s == 11 || s == 13;
    EXPECT_EQ(sector[7], bad ? 0 : s) << s;
    EXPECT_EQ(std::count(sector, sector + SectorBytes, 0), bad ? SectorBytes : SectorBytes - 1) << s;
  }
  // A range running past the end of the diskette: the sectors before it arrive.
  std::fill(buffer.begin(), buffer.end(), 0xEE);
  EXPECT_EQ(sys.AbsoluteDiskRead(0, 2, 2879, buffer.data()), dos::DiskSectorNotFound);
  EXPECT_EQ(std::count(buffer.begin(), buffer.begin() + SectorBytes, 0), SectorBytes);
  EXPECT_EQ(std::count(buffer.begin() + SectorBytes, buffer.begin() + 2 * SectorBytes, 0),
            SectorBytes);
  EXPECT_EQ(buffer[2 * SectorBytes], 0xEE);  // nothing beyond the asked range
}

TEST(MemoryPlatformDrives, FindFirstSearchesTheDiskettesRootDirectory) {
  MemoryPlatform sys;
  EXPECT_NE(sys.FindFirst("A:\\*.*", dos::AnyFileNoLabel).error, 0);  // empty drive

  std::vector<uint8_t> labelled = Formatted144();
  PutRootEntry(labelled, 0, "MYDISK     ", 0x08, 0);
  sys.InsertDisk(1, labelled);
  EXPECT_NE(sys.FindFirst("A:\\*.*", dos::AnyFileNoLabel).error, 0);
  EXPECT_EQ(sys.FindFirst("A:\\*.*", dos::AnyEntry).error, 0);

  std::vector<uint8_t> withFile = labelled;
  PutRootEntry(withFile, 1, "README     ", 0x20, 1234);
  sys.InsertDisk(2, withFile);
  FindResult found = sys.FindFirst("b:\\*.*", dos::AnyFileNoLabel);
  EXPECT_EQ(found.error, 0);
  EXPECT_EQ(found.size, 1234);
  // The drive's root is searched, not the current directory, and back.
  sys.WriteHostFile("README", {1, 2, 3});
  EXPECT_EQ(sys.FindFirst("README", dos::AnyFileNoLabel).size, 3);

  // A damaged parameter block finds nothing.
  withFile[13] = 3;  // sectors per cluster not a power of two
  sys.InsertDisk(2, withFile);
  EXPECT_NE(sys.FindFirst("B:\\*.*", dos::AnyFileNoLabel).error, 0);
}

TEST(MemoryPlatformDrives, DosDiskSizeOfEachFreshFormat) {
  struct Case {
    uint16_t sectors;
    uint8_t perCluster;
    uint16_t root;
    uint16_t perFat;
    int32_t size;
  };
  for (const Case& c : std::vector<Case>{{720, 2, 112, 2, 362496},
                                         {1440, 2, 112, 3, 730112},
                                         {2400, 1, 224, 7, 1213952},
                                         {2880, 1, 224, 9, 1457664}}) {
    std::vector<uint8_t> image = Formatted(c.sectors, c.perCluster, c.root, c.perFat);
    EXPECT_EQ(DosDiskSize(image.data(), image.size()), c.size) << c.sectors;
  }
  std::vector<uint8_t> blank(SectorBytes, 0);
  EXPECT_EQ(DosDiskSize(blank.data(), blank.size()), -1);
}

TEST(MemoryPlatformFiles, RecordsMoveAndShortTransfersLeaveTheirResult) {
  MemoryPlatform sys;
  FileHandle f = sys.FileCreate("_Temp.%_%", 1);
  ASSERT_NE(f, 0);
  EXPECT_EQ(sys.TakeIoResult(), 0);
  std::vector<uint8_t> data(300, 7);
  sys.BlockWrite(f, data.data(), 300, nullptr);
  EXPECT_EQ(sys.TakeIoResult(), 0);
  sys.FileClose(f);
  EXPECT_EQ(sys.TakeIoResult(), 0);
  EXPECT_EQ(sys.ReadHostFile("_Temp.%_%").size(), 300u);

  // Found in either case, as DOS finds it; read in 103-byte records.
  FindResult found = sys.FindFirst("_temp.*", dos::AnyEntry);
  EXPECT_EQ(found.error, 0);
  EXPECT_EQ(found.size, 300);
  f = sys.FileOpen("_TEMP.%_%", 103, FileAccess::ReadWrite);
  ASSERT_NE(f, 0);
  std::vector<uint8_t> record(103 * 3);
  uint16_t moved = 99;
  sys.BlockRead(f, record.data(), 3, &moved);
  EXPECT_EQ(moved, 2);
  EXPECT_EQ(sys.TakeIoResult(), 0);
  sys.BlockRead(f, record.data(), 1, nullptr);  // only 94 bytes left: not a whole record
  EXPECT_EQ(sys.TakeIoResult(), dos::ReadPastEnd);
  EXPECT_EQ(sys.TakeIoResult(), 0);  // taken once
  sys.FileClose(f);
  sys.TakeIoResult();

  EXPECT_EQ(sys.FileOpen("WQ.INI", 103, FileAccess::ReadWrite), 0);
  EXPECT_EQ(sys.TakeIoResult(), dos::FileNotFound);
  EXPECT_NE(sys.FindFirst("WQ.INI", dos::AnyEntry).error, 0);
  sys.FileClose(1234);
  EXPECT_EQ(sys.TakeIoResult(), dos::InvalidHandle);
}

// A file another process holds refuses only the requests to hold it, and
// keeps its bytes; once let go it can be held and made anew.
TEST(MemoryPlatformFiles, AFileHeldElsewhereRefusesOnlyHolds) {
  MemoryPlatform sys;
  const std::vector<uint8_t> image{1, 2, 3};
  sys.WriteHostFile("_Temp.%_%", image);
  sys.SetHeldElsewhere("_Temp.%_%");
  EXPECT_EQ(sys.FileCreate("_TEMP.%_%", 1, FileSharing::DenyAll), 0);
  EXPECT_EQ(sys.TakeIoResult(), dos::LockViolation);
  EXPECT_EQ(sys.FileOpen("_TEMP.%_%", 1, FileAccess::ReadOnly, FileSharing::DenyAll), 0);
  EXPECT_EQ(sys.TakeIoResult(), dos::LockViolation);
  EXPECT_EQ(sys.ReadHostFile("_Temp.%_%"), image);
  FileHandle reader = sys.FileOpen("_Temp.%_%", 1, FileAccess::ReadOnly);
  EXPECT_NE(reader, 0);
  sys.FileClose(reader);
  sys.SetHeldElsewhere("_Temp.%_%", false);
  EXPECT_NE(sys.FileCreate("_Temp.%_%", 1, FileSharing::DenyAll), 0);
  EXPECT_EQ(sys.TakeIoResult(), 0);
  EXPECT_TRUE(sys.ReadHostFile("_Temp.%_%").empty());
}

TEST(MemoryPlatformFiles, DirectoriesMatchOnlyWithTheDirectoryAttribute) {
  MemoryPlatform sys;
  sys.MakeDirectory("SUB");
  EXPECT_EQ(sys.FindFirst("SUB", dos::AnyEntry).error, 0);
  EXPECT_NE(sys.FindFirst("SUB", 0x07).error, 0);
  EXPECT_EQ(sys.FileOpen("SUB", 1, FileAccess::ReadWrite), 0);
  EXPECT_EQ(sys.TakeIoResult(), dos::AccessDenied);
}

// Names the file services cannot use give the DOS errors, as on the host.
TEST(MemoryPlatformFiles, FailedOpensGiveTheDosErrors) {
  MemoryPlatform sys;
  sys.WriteHostFile("README", {1});
  sys.WriteHostFile("LOCKED", {2});
  sys.SetReadOnly("LOCKED");
  sys.MakeDirectory("SUB");
  struct Case {
    const char* name;
    bool create;
    FileAccess access;
    uint16_t result;  // 0: opened
  };
  for (const Case& c : std::vector<Case>{
           {"WQ.INI", false, FileAccess::ReadWrite, dos::FileNotFound},
           {"NODIR\\WQ.INI", false, FileAccess::ReadWrite, dos::PathNotFound},
           {"NODIR\\_Temp.%_%", true, FileAccess::ReadWrite, dos::PathNotFound},
           {"README\\X", false, FileAccess::ReadWrite, dos::PathNotFound},
           {"README\\X", true, FileAccess::ReadWrite, dos::PathNotFound},
           {"SUB", false, FileAccess::ReadOnly, dos::AccessDenied},
           {"SUB", true, FileAccess::ReadWrite, dos::AccessDenied},
           {"locked", false, FileAccess::ReadWrite, dos::AccessDenied},
           {"LOCKED", true, FileAccess::ReadWrite, dos::AccessDenied},
           {"LOCKED", false, FileAccess::ReadOnly, 0},
           {"SUB\\NEW", true, FileAccess::ReadWrite, 0}}) {
    FileHandle f = c.create ? sys.FileCreate(c.name, 1) : sys.FileOpen(c.name, 1, c.access);
    EXPECT_EQ(f != 0, c.result == 0) << c.name;
    EXPECT_EQ(sys.TakeIoResult(), c.result) << c.name;
    EXPECT_EQ(sys.TakeIoResult(), 0) << c.name;  // taken once
    if (f != 0) sys.FileClose(f);
  }
  EXPECT_EQ(sys.ReadHostFile("LOCKED"), std::vector<uint8_t>{2}) << "a read-only file stays";
  EXPECT_TRUE(sys.HasHostFile("SUB/NEW"));
  EXPECT_EQ(sys.FindFirst("SUB\\*.*", dos::AnyFileNoLabel).error, 0);
  EXPECT_EQ(sys.FindFirst("NODIR\\*.*", dos::AnyEntry).error, dos::PathNotFound);
}

// Records land where a seek puts them, a short read stops after the last
// whole record, and a file opened for reading cannot be written.
TEST(MemoryPlatformFiles, SeekPlacesRecordsAndAccessModesHold) {
  MemoryPlatform sys;
  FileHandle f = sys.FileCreate("swap", 4);
  ASSERT_NE(f, 0);
  const std::vector<uint8_t> second(8, 'B'), first(8, 'A');
  sys.FileSeek(f, 2, SeekOrigin::Start);
  sys.BlockWrite(f, second.data(), 2, nullptr);
  sys.FileSeek(f, 0, SeekOrigin::Start);
  sys.BlockWrite(f, first.data(), 2, nullptr);
  EXPECT_EQ(sys.TakeIoResult(), 0);
  sys.FileSeek(f, 1, SeekOrigin::End);  // past the end: the gap reads as zeros
  sys.BlockWrite(f, first.data(), 1, nullptr);
  sys.FileClose(f);
  std::vector<uint8_t> expected = {'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'B', 'B', 'B', 'B',
                                   'B', 'B', 'B', 'B', 0,   0,   0,   0,   'A', 'A', 'A', 'A'};
  EXPECT_EQ(sys.ReadHostFile("swap"), expected);
  sys.WriteHostFile("swap", std::vector<uint8_t>(expected.begin(), expected.end() - 2));

  FileHandle r = sys.FileOpen("SWAP", 4, FileAccess::ReadOnly);
  ASSERT_NE(r, 0);
  std::vector<uint8_t> buffer(8);
  sys.FileSeek(r, 2, SeekOrigin::Start);
  sys.BlockRead(r, buffer.data(), 2, nullptr);
  EXPECT_EQ(buffer, second);
  sys.BlockWrite(r, first.data(), 2, nullptr);
  EXPECT_NE(sys.TakeIoResult(), 0);
  uint16_t moved = 99;
  sys.BlockRead(r, buffer.data(), 2, &moved);  // one record and a half are left
  EXPECT_EQ(moved, 1);
  sys.BlockRead(r, buffer.data(), 1, &moved);  // the half is not a record
  EXPECT_EQ(moved, 0);
  EXPECT_EQ(sys.TakeIoResult(), 0);
  sys.FileSeek(r, 0, SeekOrigin::End);
  sys.BlockRead(r, buffer.data(), 1, nullptr);
  EXPECT_EQ(sys.TakeIoResult(), dos::ReadPastEnd);
  sys.FileClose(r);
  sys.FileSeek(r, 0, SeekOrigin::Start);
  EXPECT_EQ(sys.TakeIoResult(), dos::InvalidHandle);
  EXPECT_EQ(sys.TrueName("SWAP"), std::string(MemoryPlatform::CurrentDirectory) + "/swap");
}

// Records are appended whole or not at all: one that finds too little room
// leaves the file as it was, and a shorter one may still fit after it. An
// append makes a missing file but no folder, and never writes a read-only
// file or a folder.
TEST(MemoryPlatformFiles, AppendedRecordsGoInWholeOrNotAtAll) {
  MemoryPlatform sys;
  sys.WriteHostFile("LOCKED", {2});
  sys.SetReadOnly("LOCKED");
  sys.MakeDirectory("SUB");
  sys.SetAppendRoom(10);
  struct Case {
    const char* path;
    const char* record;
    uint16_t result;
    const char* log;  // what log.txt holds afterwards
  };
  for (const Case& c : std::vector<Case>{{"log.txt", "one\n", 0, "one\n"},
                                         {"LOG.TXT", "twotwo\n", dos::WriteFailed, "one\n"},
                                         {"log.txt", "two\n", 0, "one\ntwo\n"},
                                         {"log.txt", "xyz", dos::WriteFailed, "one\ntwo\n"},
                                         {"NODIR/log.txt", "", dos::PathNotFound, "one\ntwo\n"},
                                         {"LOCKED", "", dos::AccessDenied, "one\ntwo\n"},
                                         {"SUB", "", dos::AccessDenied, "one\ntwo\n"}}) {
    EXPECT_EQ(sys.AppendRecord(c.path, c.record), c.result) << c.path << " " << c.record;
    const std::string log = c.log;
    EXPECT_EQ(sys.ReadHostFile("log.txt"), std::vector<uint8_t>(log.begin(), log.end()))
        << c.record;
  }
  EXPECT_EQ(sys.ReadHostFile("LOCKED"), std::vector<uint8_t>{2});
  EXPECT_FALSE(sys.HasHostFile("NODIR"));
}

TEST(DosWildcards, MatchAsADirectorySearchDoes) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  for (const Case& c : std::vector<Case>{{"WQ.INI", "wq.ini", true},
                                         {"*.INI", "WQ.INI", true},
                                         {"W?.INI", "WQ.INI", true},
                                         {"W?.INI", "W.INI", true},
                                         {"W?.INI", "WQX.INI", false},
                                         {"WQ?.INI", "WQ.INI", true},
                                         {"W?Q.INI", "WQ.INI", false},
                                         {"*.*", "README", true},
                                         {"*.*", "archive.tar.gz", true},
                                         {"*.GZ", "archive.tar.gz", true},
                                         {"*.TAR", "archive.tar.gz", false},
                                         {"*.", "README", true},
                                         {"*.", "WQ.INI", false},
                                         {"*.I?", "WQ.I", true},
                                         {"WQ", "WQ.INI", false},
                                         {"*", "_Temp.%_%", true},
                                         {"_Temp.%_%", "_Temp.%_%x", false},
                                         {"*Q*", "WQ.INI", true},
                                         {"", "a", false}}) {
    EXPECT_EQ(DosWildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
  }
}

}  // namespace
}  // namespace tamsel
