// The dialogs of a duplication: the source prompt and reading, the target
// prompts with the overwrite warning and the size check, a batch of copies
// and the choice menu after it.
#pragma once

#include <string>
#include <string_view>

#include "system/platform.h"

namespace tamsel {

// Prompts for the source diskette until the drive answers, classifies it and
// reads it into the swap file; an unsupported diskette ends the program.
void ReadSource();
// Prompts for one target diskette, warns when it holds files, refuses it when
// its size differs from the source's, and writes the swap file onto it.
void TargetCopy();
// One batch of CopiesRequested targets with the counter on row 1, then the
// choice menu; does not return.
void CopiesLoop();
// One more copy, a new source diskette, or the end; does not return.
[[noreturn]] void ChoiceMenu();
// The prompt with Ok and Quit: Quit ends the program.
void AskOkOrQuit(const std::string& text);
// The diskette in the drive (1 = A) is the very one the image was read from
// in this run (an image file named again): writing it would destroy the
// master. Block devices cannot be told apart this way.
bool IsSourceDiskette(uint8_t drive);
// A directory search for the pattern finds any entry but a volume label.
bool AnyFiles(std::string_view pattern);
// The idle hook of the choice menu: a character turning at column 25, row 23.
void Spinner();

// Why a prompt came back or a target was refused, on the status row (row
// 25), centred in the title colour; an empty text clears the row. Every
// such reason goes through here.
void ShowStatusReason(const std::string& text);
// The words for an empty drive: the path that does not exist, a path that
// cannot hold a diskette, or no diskette in the drive; empty for None.
std::string EmptyDriveText(const EmptyDrive& why, char driveLetter);

}  // namespace tamsel
