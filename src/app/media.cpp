#include "app/media.h"

#include "app/state.h"
#include "screen/boxes.h"
#include "screen/compose.h"
#include "screen/screen.h"
#include "system/platform.h"
#include "system/utilities.h"

namespace tamsel {

namespace {

struct MediaRow {
  uint8_t type;
  int32_t imageSize;  // a whole image, as the swap file holds it
  int32_t diskSize;   // what DOS reports for a freshly formatted diskette
  int32_t otherDiskSize;  // a second DOS size of the same diskette, 0 if none
  uint16_t sectors;
  const char* reading;
  const char* writing;
  const char* verifying;
  const char* name;
};

// In the order in which the sizes are compared. A 2.88M diskette formatted by
// DOS has 2863 clusters of 1024 bytes and reports 2931712 bytes, which is the
// size every 2.88M target must report; a source that reports 2915328 is still
// taken for a 2.88M diskette.
constexpr MediaRow Rows[] = {
    {media::K360, 368640, 362496, 0, 720, "Copying 360K diskette to swap file",
     "Copying swap file to 360K diskette",
     "Verifying 360K diskette against swap file", "360K"},
    {media::K720, 737280, 730112, 0, 1440, "Copying 720K diskette to swap file",
     "Copying swap file to 720K diskette",
     "Verifying 720K diskette against swap file", "720K"},
    {media::M12, 1228800, 1213952, 0, 2400, "Copying 1.2M diskette to swap file",
     "Copying swap file to 1.2M diskette",
     "Verifying 1.2M diskette against swap file", "1.2M"},
    {media::M144, 1474560, 1457664, 0, 2880, "Copying 1.44M diskette to swap file",
     "Copying swap file to 1.44M diskette",
     "Verifying 1.44M diskette against swap file", "1.44M"},
    {media::M288, 2949120, 2931712, 2915328, 5760, "Copying 2.88M diskette to swap file",
     "Copying swap file to 2.88M diskette",
     "Verifying 2.88M diskette against swap file", "2.88M"},
};

const MediaRow* RowOf(uint8_t type) {
  for (const MediaRow& row : Rows) {
    if (row.type == type) return &row;
  }
  return nullptr;
}

}  // namespace

void ClassifyMediaSize(int32_t size) {
  for (const MediaRow& row : Rows) {
    if (size == row.imageSize || size == row.diskSize ||
        (row.otherDiskSize != 0 && size == row.otherDiskSize)) {
      MediaType = row.type;
      TargetDiskSize = row.diskSize;
      return;
    }
  }
  // Any size that is none of the known ones is a diskette this program cannot
  // copy: reading it as the previous type would only fail every target.
  MediaType = media::Unsupported;
}

void ClassifyMedia(uint8_t source) {
  int32_t size = -1;
  if (source == FromSwapFile) {
    size = FileSizeOf(SwapFileName);
  } else if (source == FromDrive) {
    size = Sys().DiskSize(static_cast<uint8_t>(DriveNumber));
    LastDiskSize = size;
  }
  ClassifyMediaSize(size);
}

uint8_t TypeOfWholeImage(int32_t size) {
  for (const MediaRow& row : Rows) {
    if (size == row.imageSize) return row.type;
  }
  return media::Unsupported;
}

uint16_t SectorsOfType(uint8_t type) {
  const MediaRow* row = RowOf(type);
  return row == nullptr ? 0 : row->sectors;
}

std::string WritingTitleOf(uint8_t type) {
  const MediaRow* row = RowOf(type);
  return row == nullptr ? std::string() : row->writing;
}

std::string TypeNameOf(uint8_t type) {
  const MediaRow* row = RowOf(type);
  return row == nullptr ? std::string() : row->name;
}

std::string VerifyingTitleOf(uint8_t type) {
  const MediaRow* row = RowOf(type);
  return row == nullptr ? std::string() : row->verifying;
}

void DrawCopyBox() {
  DrawBox(7, 5, 73, 16, Settings->BoxColour(), box::SingleAlt);
  DrawShadow(7, 5, 73, 16);
  DrawFrame3D(10, 8, 70, 10, Settings->PanelColour(), Settings->BoxColour(), box::Single);
  DrawFrame3D(10, 12, 70, 14, Settings->PanelColour(), Settings->BoxColour(), box::Single);
  ChunkSectors = SectorsPerChunk;
  if (const MediaRow* row = RowOf(MediaType)) {
    WriteCentred(7, Settings->TitleColour(), row->reading);
    WriteCentred(11, Settings->TitleColour(), row->writing);
    TotalSectors = row->sectors;
  }
  RefreshScreen();
}

}  // namespace tamsel
