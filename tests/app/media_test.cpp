/*
 * Tests how a byte count becomes a media type and target size, and how the copy box is drawn for
 * that type. ClassifyMediaSize sets MediaType and TargetDiskSize from a size. ClassifyMedia takes
 * the size from the drive or the swap file, keeps it in LastDiskSize and classifies it.
 * DrawCopyBox reads MediaType to set TotalSectors and ChunkSectors and to write the two titles, so
 * each test sets that shared state before calling it.
 */
#include "app/media.h"
#include "app_fixture.h"

namespace tamsel {
namespace {

class MediaTest : public AppTest {};

TEST_F(MediaTest, SizesSelectTheirType) {
  struct Case {
    int32_t size;
    uint8_t type;
    int32_t target;
  };
  // Each type is reached from its raw size and from its target size, and both give the same target
  // size; 2915328 lies below the 2.88M target size and still selects M288.
  const Case cases[] = {
      {368640, media::K360, 362496},   {362496, media::K360, 362496},
      {737280, media::K720, 730112},   {730112, media::K720, 730112},
      {1228800, media::M12, 1213952},  {1213952, media::M12, 1213952},
      {1474560, media::M144, 1457664}, {1457664, media::M144, 1457664},
      {2949120, media::M288, 2931712}, {2931712, media::M288, 2931712},
      {2915328, media::M288, 2931712},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    // Both outputs are reset before each call so that a value left by the previous case cannot
    // pass the check.
    MediaType = 9;
    TargetDiskSize = 0;
    ClassifyMediaSize(c.size);
    EXPECT_EQ(MediaType, c.type);
    EXPECT_EQ(TargetDiskSize, c.target);
  }
}

TEST_F(MediaTest, AnySizeThatIsNoDisketteTypeIsUnsupported) {
  // Outside the range, inside it between the known sizes, and no diskette.
  for (int32_t size : {362495, 2949121, -1, 0, 368641, 1000000, 1474559}) {
    SCOPED_TRACE(size);
    // A valid size is classified first so that TargetDiskSize holds 1457664, which the rejected
    // size must leave in place.
    ClassifyMediaSize(1457664);
    ClassifyMediaSize(size);
    EXPECT_EQ(MediaType, media::Unsupported);
    EXPECT_EQ(TargetDiskSize, 1457664) << "the target size stays as it was";
  }
}

TEST_F(MediaTest, TheDriveSizeIsKeptAndClassified) {
  sys.InsertDisk(2, FormattedDisk(Floppy720));
  DriveNumber = 2;
  ClassifyMedia(FromDrive);
  EXPECT_EQ(LastDiskSize, 730112);
  EXPECT_EQ(MediaType, media::K720);

  sys.EjectDisk(2);
  ClassifyMedia(FromDrive);
  // With no diskette in the drive the size is kept as -1, and classification rejects it.
  EXPECT_EQ(LastDiskSize, -1);
  EXPECT_EQ(MediaType, media::Unsupported);
}

TEST_F(MediaTest, AFreshlyFormatted288DisketteIsAccepted) {
  sys.InsertDisk(1, FormattedDisk(Floppy288));
  DriveNumber = 1;
  ClassifyMedia(FromDrive);
  EXPECT_EQ(MediaType, media::M288);
  // For a 2.88M diskette the measured size itself becomes the target size.
  EXPECT_EQ(TargetDiskSize, LastDiskSize);
}

TEST_F(MediaTest, TheSwapFileSizeIsClassified) {
  sys.WriteHostFile(SwapFileName, std::vector<uint8_t>(368640, 0));
  ClassifyMedia(FromSwapFile);
  EXPECT_EQ(MediaType, media::K360);
  // 61440 bytes matches no diskette size, so the swap file is rejected.
  sys.WriteHostFile(SwapFileName, std::vector<uint8_t>(61440, 0));
  ClassifyMedia(FromSwapFile);
  EXPECT_EQ(MediaType, media::Unsupported);
}

TEST_F(MediaTest, TheCopyBoxShowsTheTextsOfTheType) {
  struct Case {
    uint8_t type;
    uint16_t sectors;
    const char* reading;
    const char* writing;
  };
  // The sector counts are the raw sizes in 512-byte sectors, for example 368640 / 512 = 720 for
  // 360K.
  const Case cases[] = {
      {media::K360, 720, "Copying 360K diskette to swap file", "Copying swap file to 360K diskette"},
      {media::K720, 1440, "Copying 720K diskette to swap file", "Copying swap file to 720K diskette"},
      {media::M12, 2400, "Copying 1.2M diskette to swap file", "Copying swap file to 1.2M diskette"},
      {media::M144, 2880, "Copying 1.44M diskette to swap file",
       "Copying swap file to 1.44M diskette"},
      {media::M288, 5760, "Copying 2.88M diskette to swap file",
       "Copying swap file to 2.88M diskette"},
  };
  // The box frame, the panels and the title take their colours from these settings words, and the
  // checks below look for them.
  record.SetWord(settings::Box, 0x7F);
  record.SetWord(settings::Panel, 0x1E);
  record.SetWord(settings::Title, 0x70);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reading);
    sys.FillScreen(' ', 0x1F);
    MediaType = c.type;
    DrawCopyBox();
    EXPECT_EQ(TotalSectors, c.sectors);
    EXPECT_EQ(ChunkSectors, 120);
    const std::string reading = c.reading;
    const std::string writing = c.writing;
    // The reading title is centred on an 80-column row counted from 1: for its 34 characters at
    // 360K, (80 - 34) / 2 + 1 = 24.
    const int readingColumn = (80 - int(reading.size())) / 2 + 1;
    EXPECT_EQ(sys.TextAt(readingColumn, 7, int(reading.size())), reading);
    EXPECT_EQ(sys.AttrAt(readingColumn, 7), 0x70);
    EXPECT_NE(sys.RowText(11).find(writing), std::string::npos);
  }
  // The frame of the box and the two panels.
  EXPECT_EQ(sys.TextAt(7, 5, 2), "┌─");
  EXPECT_EQ(sys.AttrAt(7, 5), 0x7F);
  EXPECT_EQ(sys.AttrAt(40, 9), 0x1E) << "panel fill";
  EXPECT_EQ(sys.AttrAt(40, 13), 0x1E) << "panel fill";
  // Column 74 of row 6 lies just outside the box and holds the shadow attribute 0x07 instead of
  // the 0x1F that filled the screen.
  EXPECT_EQ(sys.AttrAt(74, 6), 0x07) << "shadow right of the box";
}

TEST_F(MediaTest, AnUnsupportedTypeGetsTheFramesButNoTexts) {
  TotalSectors = 1234;
  MediaType = media::Unsupported;
  sys.FillScreen(' ', 0x1F);
  DrawCopyBox();
  // An unsupported type leaves TotalSectors at the 1234 set before the call.
  EXPECT_EQ(TotalSectors, 1234);
  EXPECT_EQ(sys.TextAt(7, 5, 2), "┌─");
  EXPECT_EQ(sys.RowText(7).find("Copying"), std::string::npos);
  EXPECT_EQ(sys.RowText(11).find("Copying"), std::string::npos);
}

}  // namespace
}  // namespace tamsel
