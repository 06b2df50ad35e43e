/*
 * Holds the DOS naming and result rules that each platform's file services answer through:
 * case-folded names and wildcard matching feed the folder search, and errno values and short block
 * transfers become DOS I/O results. No function keeps state.
 */
#include "system/dos_files.h"

#include <cctype>
#include <cerrno>

namespace tamsel {

namespace {

char Fold(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

constexpr uint16_t NotEnoughMemory = 8;  // DOS error 8
constexpr uint8_t DirectoryAttribute = 0x10;

// One part of a name, name or extension: "*" any run of characters, "?" any
// one character or nothing at the end, letters in either case.
bool MatchPart(std::string_view pattern, std::string_view name) {
  // starP and starN remember the last '*' and where in the name it began, so a failed match
  // retries with the star taking one more character: "A*C" against "ABXC" backs up twice before C
  // meets C.
  size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || Fold(pattern[p]) == Fold(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && (pattern[p] == '*' || pattern[p] == '?')) ++p;
  return p == pattern.size();
}

}  // namespace

bool DosWildcardMatch(std::string_view pattern, std::string_view name) {
  // Only the pattern's last dot splits it; a name without a dot gets an empty extension, which a
  // "*" or "?" extension still matches.
  size_t patternDot = pattern.rfind('.');
  if (patternDot == std::string_view::npos) return MatchPart(pattern, name);
  size_t nameDot = name.rfind('.');
  std::string_view nameBase = nameDot == std::string_view::npos ? name : name.substr(0, nameDot);
  std::string_view nameExtension =
      nameDot == std::string_view::npos ? std::string_view() : name.substr(nameDot + 1);
  return MatchPart(pattern.substr(0, patternDot), nameBase) &&
         MatchPart(pattern.substr(patternDot + 1), nameExtension);
}

bool SameDosName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Fold(a[i]) != Fold(b[i])) return false;
  }
  return true;
}

std::string HostName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

FindResult FindInFolder(const std::vector<FolderEntry>& entries, std::string_view mask,
                        uint8_t attributes) {
  for (const FolderEntry& entry : entries) {
    if (!DosWildcardMatch(mask, entry.name)) continue;
    if (entry.directory) {
      // A directory the attributes do not ask for is skipped, not ended on, so a later matching
      // file is still found.
      if ((attributes & DirectoryAttribute) == 0) continue;
      return {0, 0};
    }
    // Sizes beyond int32_t are clamped rather than wrapping negative.
    return {0, entry.size > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(entry.size)};
  }
  return {dos::NoMoreFiles, 0};
}

uint16_t DosErrorOf(int error, uint16_t fallback) {
  switch (error) {
    case ENOENT:
      return dos::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return dos::PathNotFound;
    case EMFILE:
    case ENFILE:
      return dos::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
      return dos::AccessDenied;
    case EBADF:
      return dos::InvalidHandle;
    case ENOMEM:
      return NotEnoughMemory;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return dos::WriteFailed;
    default:
      return fallback;
  }
}

uint16_t DosWriteErrorOf(int error) { return DosErrorOf(error, dos::WriteFailed); }

uint16_t DosOpenErrorOf(int error, bool folderExists) {
  // ENOENT alone cannot tell a missing file from a missing folder, so the caller says whether the
  // folder exists.
  if (error == ENOENT && !folderExists) return dos::PathNotFound;
  return DosErrorOf(error);
}

uint16_t BlockReadResult(int error, bool counted, size_t whole, uint16_t records) {
  // A system error outranks the short-count check, and errors DOS has no code for read as "read
  // past end".
  if (error != 0) return DosErrorOf(error, dos::ReadPastEnd);
  return !counted && whole < records ? dos::ReadPastEnd : 0;
}

uint16_t BlockWriteResult(int error, bool counted, size_t whole, uint16_t records) {
  if (error != 0) return DosWriteErrorOf(error);
  return !counted && whole < records ? dos::WriteFailed : 0;
}

uint16_t RecordSizeOf(uint16_t recordSize) { return recordSize == 0 ? uint16_t{128} : recordSize; }

}  // namespace tamsel
