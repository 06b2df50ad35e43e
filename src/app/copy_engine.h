// The copy engine: a whole diskette image between a drive and the swap file,
// in chunks of 120 sectors through one fixed buffer.
#pragma once

#include <cstdint>
#include <string>

namespace tamsel {

// Modes of CopyDisk.
inline constexpr uint8_t ReadToSwapFile = 1;
inline constexpr uint8_t WriteFromSwapFile = 2;

// Mode 1 reads the source diskette into the swap file, mode 2 writes the swap
// file onto a target diskette and shows the time the write took. Errors go to
// the error box; any other mode only shows the cursor.
void CopyDisk(uint8_t mode);
// Sector transfers between drive (0 = A) and CopyBuffer; ErrorCode is 0 or
// the error of the absolute disk service.
void AbsoluteRead(uint16_t drive, uint16_t count, uint16_t first);
void AbsoluteWrite(uint16_t drive, uint16_t count, uint16_t first);
// A write the drive refused before it touched the diskette: write
// protection, no diskette, no such drive, or a diskette that is a file in use.
bool WriteRefused(int16_t code);
// The whole image from the swap file into `image` (TotalSectors sectors),
// every chunk checked against the fingerprint; a chunk that fails is read
// again when the user asks, or the run ends.
void ReadImage(uint8_t* image);
// Whether the image in the swap file lacks sectors of the source: some could
// not be read from it, or could not be written to the swap file.
bool ImageIncomplete();
// What the target just written came to: "incomplete" (sectors not written),
// "salvaged" (written in full from an incomplete image), "verified" (read
// back equal to a complete image) or "written".
const char* TargetResult();
// Counts the target just written in the run's figures.
void CountTarget();
// The way out of a run cut short (Abort, quit, a signal) in the middle of a
// target: a target begun is counted incomplete, its sectors never reached
// (never written, or never read back when it was being verified) as not
// written. True when there was one.
bool CountTargetCutShort();
// Under DOITAGAIN: reads the whole swap file once and takes its fingerprint
// before the first target is written from it.
void FingerprintSwapFile();
// Closes the swap file when it is open and discards the I/O result, so that
// a failed close leaves nothing behind.
void CloseSwapFile();
// Takes the swap file, as it is, for this run before anything reads it:
// while another run holds it the error box asks, until it can be held or
// the user aborts. The hold lasts until the program ends.
void HoldSwapFile();

// The progress bar of CurrentSector out of TotalSectors on the row (9 reading,
// 13 writing).
void ShowProgress(uint8_t row);
// A key waits: asks whether to quit (true) or go on (false).
bool UserInterrupted();
// The statistics box under the copy box, filled in when the write took at
// least one second.
void ShowStatistics();
// A line of the statistics box that is not the time, centred in it.
void WriteInStatisticsBox(uint8_t row, uint8_t attribute, const std::string& text);
// Bad news (in the statistics box, on a drive's line) stands out in the
// error colours.
uint8_t WarningColour();

}  // namespace tamsel
