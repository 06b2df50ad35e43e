/*
 * Describes the command line's switches in one table and derives everything else from it: the
 * usage text built from its rows, the exact-match lookup, the setting of state flags and the check
 * that refuses arguments. Only the refusal check looks at arguments by position, where the first
 * may be a drive and the second a count; every other function looks for switches at any position.
 * SwitchOf is the lookup all public functions share. A row added to SwitchTable is therefore
 * recognised, applied or reported at once, and listed in the usage in table order.
 */
#include "app/switches.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "app/state.h"
#include "system/version.h"

namespace tamsel {

namespace {

// The command line's switches, in the order the usage lists them.
const SwitchRow SwitchTable[] = {
    {"SOUNDON=NO", SwitchEffect::SetFlag, &SoundOn, false,
     "no attention tones before the dialogs"},
    {"OVERWRITE=YES", SwitchEffect::SetFlag, &OverwriteCheck, false,
     "no warning when a target diskette already holds files"},
    {"VERIFY=YES", SwitchEffect::SetFlag, &VerifyAfterWrite, true,
     "read every target back after writing it and compare it\n"
     "with the swap file"},
    {"DOITAGAIN", SwitchEffect::DoItAgain, nullptr, false,
     "write targets from the swap file of an earlier run,\n"
     "without reading a source diskette; the swap file may be\n"
     "a link to an image (ln -s disk.img _Temp.%_%)"},
    {"--help", SwitchEffect::Usage, nullptr, false, "show this text and exit"},
    {"--version", SwitchEffect::Version, nullptr, false, "show the version and exit"},
};

// The usage text around the lines of the switches, which the table gives.
const char* const UsageHead =
    "Usage: tamsel [DRIVE] [COPIES] [SWITCH]...\n"
    "       tamsel --help | --version\n"
    "\n"
    "One-pass floppy-disk duplicator. Tamsel reads a whole source diskette into\n"
    "the swap file and writes it onto as many blank formatted diskettes of the\n"
    "same size as asked for, one after another in the same drive. It copies\n"
    "360K, 720K, 1.2M, 1.44M and 2.88M DOS diskettes.\n"
    "\n"
    "Parameters:\n"
    "  DRIVE          A or B (a, A:, b: ...); the drive to copy in. Default A.\n"
    "  COPIES         copies per batch, 1 to 99. Default 1.\n"
    "\n"
    "Switches, anywhere after the parameters, written exactly so (any other\n"
    "argument, \"verify=yes\" too, is refused before anything starts):\n";

// Follows the switch lines in the usage; UsageText joins the head, one block per row of
// SwitchTable, then this text.
const char* const UsageTail =
    "\n"
    "Drives:\n"
    "  TAMSEL_DRIVE_A, TAMSEL_DRIVE_B name what stands in for drive A: and B:\n"
    "  (default /dev/fd0 and /dev/fd1): a floppy drive's block device, such as\n"
    "  a USB floppy drive's /dev/sdb, or a diskette image file. Several paths\n"
    "  separated by \":\" are diskettes put in one after another: the drive\n"
    "  starts empty and takes the next path at each \"Insert\" prompt's Ok.\n"
    "  With one drive (TAMSEL_DRIVE_B unset and no /dev/fd1), B: is A:.\n"
    "  When the drive holds nothing to read at a prompt's Ok, the bottom row\n"
    "  says why (the path does not exist, cannot hold a diskette, or no\n"
    "  diskette is in the drive) and the prompt comes back.\n"
    "  Example: TAMSEL_DRIVE_A=master.img:copy1.img:copy2.img tamsel A: 2\n"
    "  TAMSEL_GANG names target drives written together (at most 8), separated\n"
    "  by \",\", each a path or a \":\" list as above; they are C:, D:, ... The\n"
    "  source is read once from the drive on the command line; then each round\n"
    "  asks once for blank diskettes, checks every drive and writes as many\n"
    "  drives at once as copies remain, one line each. A drive that fails stops\n"
    "  no other; after the round one box lists the failed drives: Retry writes\n"
    "  them again, Ignore counts those begun as incomplete. A gang that names\n"
    "  the source drive, the swap file or one drive twice is refused.\n"
    "  Example: TAMSEL_DRIVE_A=/dev/sda TAMSEL_GANG=/dev/sdb,/dev/sdc tamsel A: 10\n"
    "\n"
    "Files, in the current directory:\n"
    "  _Temp.%_%      the swap file: the raw image of the last source diskette.\n"
    "                 It is left behind for a later DOITAGAIN run; delete it\n"
    "                 when it is no longer needed. A link of that name is\n"
    "                 replaced by a new file when a source is read, and a\n"
    "                 second name of another file is refused. It is one run's\n"
    "                 alone: another run in the same folder is told it is in\n"
    "                 use. A drive's paths must not name it.\n"
    "  WQ.INI         screen colours, read only; the built-in colours without it.\n"
    "\n"
    "Environment:\n"
    "  NO_COLOR       when set, the screen is drawn without colours.\n"
    "  COLUMNS, LINES not read: the screen follows the terminal's own size.\n"
    "  TAMSEL_LOG     a file to which one line of JSON is appended per target\n"
    "                 written: time with its UTC offset, version, copy number,\n"
    "                 drive, source and target (image or device), type, SHA-256\n"
    "                 of the image, result (written, verified, salvaged,\n"
    "                 incomplete), sectors not written, sectors unreadable at\n"
    "                 the source and image sectors the swap file could not take.\n"
    "                 A line is written whole or not at all; those that could\n"
    "                 not be written are counted in the summary.\n"
    "\n"
    "An error box names the file or device that failed and the system's reason\n"
    "below its message. In an error box while copying, Retry repeats the step\n"
    "that failed and Ignore goes on without it; a copy with sectors not written\n"
    "is shown as INCOMPLETE, and a copy of an image that lacks sectors of the\n"
    "source as Salvaged. A diskette changed in the middle of its copy is caught\n"
    "(\"Invalid disk change.\"): Retry copies the diskette now in the drive from\n"
    "its start. The swap file is checked against the fingerprint taken as it was\n"
    "read, and the source image is never written as a target.\n"
    "\n"
    "The screen is drawn and the keys are read on the terminal itself\n"
    "(/dev/tty); at the end a summary of the copies goes to standard output,\n"
    "which may be a pipe or a file: tamsel A: 3 VERIFY=YES | tee run.txt\n"
    "\n"
    "Keys: the highlighted letter of a button or menu item chooses it (Alt and\n"
    "the letter for Yes, No and OK), Tab and the arrow keys move between them,\n"
    "Enter takes the one selected. F1 shows help and Esc, Ctrl-C or Alt-X ask\n"
    "whether to quit, until the first copying starts and again after a choice\n"
    "in the Choice menu. Ctrl-F5 moves a box with the arrow keys. Any key while\n"
    "copying asks whether to stop. Ctrl-Z stops tamsel as a job of the shell;\n"
    "fg continues it.\n"
    "\n"
    "Exit status:\n"
    "  0  every copy begun was completed (and verified with VERIFY=YES) from a\n"
    "     whole image, or nothing was written because a prompt was quit\n"
    "  2  a copy is incomplete or salvaged, a copy error was ended with Abort,\n"
    "     the run could not copy at all (an unsupported diskette, no swap file\n"
    "     for DOITAGAIN), or a line of the duplication log could not be written;\n"
    "     or an argument is unknown (named on standard error, nothing started)\n"
    "  1  it could not start: the current folder or the drive cannot be used,\n"
    "     a drive's paths name the swap file, there is no terminal (/dev/tty),\n"
    "     or the terminal is not a full-screen one (one that places the cursor,\n"
    "     such as xterm) of at least 80 columns and 24 rows; or an unexpected\n"
    "     error ended it (the terminal is restored first)\n"
    "  128 + N  it was ended by signal N (SIGTERM 143, SIGINT 130, SIGHUP or\n"
    "     the terminal closed 129, SIGUSR1 138: any signal that would end a\n"
    "     program), after counting the copy it cut short, closing the swap\n"
    "     file and restoring the terminal; a fault or SIGQUIT ends it at once,\n"
    "     restoring the terminal first\n";

// A switch's lines of the usage: its text in a column of 15 after two
// spaces, its help beside it, and the help's further lines under the first.
std::string UsageLines(const SwitchRow& row) {
  // The name column is 15 characters wide after a two-space indent, so every help text begins
  // after 17 characters.
  constexpr size_t Column = 15;
  const std::string name(row.text);
  // Pads the name to the column: "SOUNDON=NO" has 10 characters and gets 5 spaces, "OVERWRITE=YES"
  // has 13 and gets 2. A name of 15 or more characters gets a single space, and its help then
  // starts further right than the others.
  std::string text = "  " + name + std::string(name.size() < Column ? Column - name.size() : 1, ' ');
  for (const char* c = row.help; *c != '\0'; ++c) {
    text += *c;
    // After each newline of the help, 17 spaces put the next help line under the first one, so a
    // help string uses bare "\n" between lines and no indent of its own.
    if (*c == '\n') text.append(2 + Column, ' ');
  }
  return text + "\n";
}

std::string UsageText() {
  std::string text = UsageHead;
  // The range-for walks the array itself, so the rows come out in the table's order.
  for (const SwitchRow& row : SwitchTable) text += UsageLines(row);
  return text + UsageTail;
}

// Exact, case-sensitive match against each row's text; gives the first matching row, or null when
// none matches.
const SwitchRow* SwitchOf(const std::string& text) {
  const auto found = std::find_if(std::begin(SwitchTable), std::end(SwitchTable),
                                  [&](const SwitchRow& row) { return text == row.text; });
  // std::begin of a built-in array is a pointer, so the found iterator is the row's address and is
  // returned directly.
  return found == std::end(SwitchTable) ? nullptr : found;
}

// The switch this text is when the letter case is ignored; null when none.
const char* SwitchInOtherCase(const std::string& text) {
  for (const SwitchRow& row : SwitchTable) {
    const std::string wanted(row.text);
    // Lengths are compared first, so std::equal never reads past the end of text. The casts to
    // unsigned char keep std::toupper defined for bytes above 127. Example: "verify=yes" matches
    // "VERIFY=YES". An exact match would also pass, but the only caller asks after SwitchOf has
    // failed, so here it finds only case differences.
    if (wanted.size() == text.size() &&
        std::equal(wanted.begin(), wanted.end(), text.begin(), [](char a, char b) {
          return std::toupper(static_cast<unsigned char>(a)) ==
                 std::toupper(static_cast<unsigned char>(b));
        })) {
      return row.text;
    }
  }
  return nullptr;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// One letter or digit, with or without a colon: "A:", "b", "C:" or "1". The
// duplicator itself tells the user which of them are drives it copies in.
bool IsDriveShaped(const std::string& text) {
  // Example: "A:", "b" and "1" pass; "", "AB" (its second character is no colon), ":" and "A::"
  // (three characters) fail.
  if (text.empty() || text.size() > 2) return false;
  if (!IsLetter(text[0]) && !IsDigit(text[0])) return false;
  return text.size() == 1 || text[1] == ':';
}

// Digits with or without a sign: "5", "07", "100", "-5". The duplicator
// takes any of them; one out of 1 to 99 gives 1 copy.
bool IsCountShaped(const std::string& text) {
  // At most one leading sign is skipped, and the size check then rejects "" and a lone "-" or "+".
  // Example: "+5" and "007" pass, while "--5", "5a" and "1.5" fail. The value itself is not looked
  // at, so "100" passes here too.
  const size_t start = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  return text.size() > start && std::all_of(text.begin() + static_cast<long>(start), text.end(), IsDigit);
}

// The argument as it can stand in one line of the message: control
// characters are shown as "?".
std::string Printable(const std::string& text) {
  std::string shown = text;
  for (char& c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes 0x00 to 0x1F and DEL become "?", so a newline or escape in an argument cannot break
    // the one-line message or act on the terminal. Bytes from 0x80 up are kept, so UTF-8 text
    // shows as typed.
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return shown;
}

}  // namespace

// The span views the static table, so it stays valid for the whole run.
std::span<const SwitchRow> Switches() { return SwitchTable; }

void ApplySwitches(const std::vector<std::string>& parameters) {
  for (const std::string& p : parameters) {
    const SwitchRow* row = SwitchOf(p);
    // Only SetFlag rows write, through their flag pointer, which every such row in the table sets.
    // Each row's value is fixed, so order and repeats on the line make no difference, and other
    // arguments are skipped.
    if (row != nullptr && row->effect == SwitchEffect::SetFlag) *row->flag = row->value;
  }
}

bool SwitchGiven(const std::vector<std::string>& parameters, SwitchEffect effect) {
  // Looks at every position, so a switch counts even where the drive or count would stand.
  return std::any_of(parameters.begin(), parameters.end(), [&](const std::string& p) {
    const SwitchRow* row = SwitchOf(p);
    return row != nullptr && row->effect == effect;
  });
}

std::string UnknownArgumentText(const std::vector<std::string>& parameters) {
  for (size_t i = 0; i < parameters.size(); ++i) {
    const std::string& p = parameters[i];
    // Switches are tested before position, so "DOITAGAIN" in first place is accepted as a switch
    // rather than refused as a drive.
    if (SwitchOf(p) != nullptr) continue;
    // Only the first argument may be a drive and only the second a count. From the third on,
    // anything that is not an exact switch is refused, and so is a drive-shaped second argument
    // such as "A:".
    if (i == 0 && (p.empty() || IsDriveShaped(p))) continue;
    if (i == 1 && (p.empty() || IsCountShaped(p))) continue;
    std::string line = "tamsel: unknown argument '" + Printable(p) + "'";
    // The case hint wins over the position hint: "--HELP" as the first argument is told the switch
    // it resembles, not the drive rule. Example: "tamsel A: 3 verify=yes" gives "tamsel: unknown
    // argument 'verify=yes'; did you mean VERIFY=YES?".
    if (const char* meant = SwitchInOtherCase(p)) {
      line += "; did you mean " + std::string(meant) + "?";
    } else if (i == 0) {
      line += ": the first argument is the drive, A: or B:";
    } else if (i == 1) {
      line += ": the second argument is the number of copies, 1 to 99";
    }
    // Returns at the first unknown argument, so one run reports one argument; an empty string
    // means every argument was accepted.
    return line + "\nTry 'tamsel --help'.\n";
  }
  return {};
}

std::optional<std::string> InformationText(const std::vector<std::string>& parameters) {
  // The first --help or --version in parameter order decides; other arguments, known or not, are
  // not checked here.
  for (const std::string& parameter : parameters) {
    const SwitchRow* row = SwitchOf(parameter);
    if (row == nullptr) continue;
    if (row->effect == SwitchEffect::Usage) return UsageText();
    if (row->effect == SwitchEffect::Version) return std::string("tamsel ") + ProgramVersion() + "\n";
  }
  return std::nullopt;
}

}  // namespace tamsel
