/*
 * Tests the decoder that turns terminal bytes into keyboard and mouse events in the form of BIOS
 * keystrokes with shift flags. Bytes go in through Feed with the time they came. Next takes the
 * current time and hands out one event per call, holding a lone Esc or a sequence still arriving
 * until the escape time-out has passed. DecodeAll drains everything well after that time-out, so
 * the parameterised key and mouse cases give only bytes and the expected results.
 */
#include "linux/input_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamsel {
namespace {

// Shorthand for the shift-flag bits, so expected flags read as A | S for Alt with Shift.
constexpr uint16_t S = shift::LeftShift;
constexpr uint16_t C = shift::Ctrl;
constexpr uint16_t A = shift::Alt;

struct KeyCase {
  const char* name;
  std::string bytes;
  uint8_t character;
  uint8_t scanCode;
  uint16_t flags;
};

// Every event the decoder gives for the bytes, settled well after they came.
std::vector<InputEvent> DecodeAll(InputDecoder& decoder, const std::string& bytes, uint64_t at = 0) {
  // The loop below asks 1000 ms after the feed, past the time-out, which another test bounds at 50
  // ms, so every held byte has settled into an event or been dropped.
  decoder.Feed(bytes, at);
  std::vector<InputEvent> events;
  InputEvent event;
  while (decoder.Next(event, at + 1000)) events.push_back(event);
  return events;
}

class KeyTranslation : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTranslation, GivesTheBiosKeystrokeAndShiftFlags) {
  const KeyCase& c = GetParam();
  InputDecoder decoder;
  const std::vector<InputEvent> events = DecodeAll(decoder, c.bytes);
  ASSERT_EQ(events.size(), 1u) << c.name;
  EXPECT_EQ(events[0].kind, InputEvent::Kind::Key) << c.name;
  EXPECT_EQ(events[0].key.character, c.character) << c.name;
  EXPECT_EQ(events[0].key.scanCode, c.scanCode) << c.name;
  EXPECT_EQ(events[0].flags, c.flags) << c.name;
}

// Rows follow one pattern: a printable key carries its character, an Alt or function key carries
// character 0 and only the scan code, and a cursor-pad key carries 0xE0. UTF-8 input becomes its
// code page 437 character with scan code 0.
const KeyCase kKeys[] = {
    // Printable characters with their scan codes; Shift for capitals and shifted signs.
    {"a", "a", 'a', 0x1E, 0},
    {"Z", "Z", 'Z', 0x2C, S},
    {"digit 7", "7", '7', 0x08, 0},
    {"space", " ", ' ', 0x39, 0},
    {"question mark", "?", '?', 0x35, S},
    {"minus", "-", '-', 0x0C, 0},
    // Control keys.
    {"Enter", "\r", 13, 0x1C, 0},
    {"Tab", "\t", 9, 0x0F, 0},
    {"Backspace as DEL", "\x7f", 8, 0x0E, 0},
    {"Backspace as ^H", "\x08", 8, 0x0E, 0},
    {"Ctrl-C", "\x03", 3, 0x2E, C},
    {"Ctrl-A", "\x01", 1, 0x1E, C},
    {"Ctrl-S", "\x13", 0x13, 0x1F, C},
    {"Ctrl-Q", "\x11", 0x11, 0x10, C},
    {"Ctrl-Z", "\x1a", 0x1A, 0x2C, C},
    // Alt with letters and digits.
    {"Alt-X", "\x1bx", 0, 0x2D, A},
    {"Alt-O", "\x1bo", 0, 0x18, A},
    {"Alt-Y", "\x1by", 0, 0x15, A},
    {"Alt-N", "\x1bn", 0, 0x31, A},
    {"Alt-Shift-X", "\x1bX", 0, 0x2D, A | S},
    {"Alt-1", "\x1b" "1", 0, 0x78, A},
    {"Alt-0", "\x1b" "0", 0, 0x81, A},
    // Shift-Tab.
    {"Shift-Tab", "\x1b[Z", 0, 0x0F, S},
    // Function keys in their xterm forms, alone and modified.
    {"F1 SS3", "\x1bOP", 0, 0x3B, 0},
    {"F4 SS3", "\x1bOS", 0, 0x3E, 0},
    {"F1 CSI", "\x1b[11~", 0, 0x3B, 0},
    {"F5", "\x1b[15~", 0, 0x3F, 0},
    {"F10", "\x1b[21~", 0, 0x44, 0},
    {"F11", "\x1b[23~", 0, 0x85, 0},
    {"F12", "\x1b[24~", 0, 0x86, 0},
    {"Shift-F1", "\x1b[1;2P", 0, 0x54, S},
    {"Ctrl-F5", "\x1b[15;5~", 0, 0x62, C},
    {"Alt-F4", "\x1b[1;3S", 0, 0x6B, A},
    {"Ctrl-F12", "\x1b[24;5~", 0, 0x8A, C},
    {"Linux console F3", "\x1b[[C", 0, 0x3D, 0},
    // The cursor pad, as the enhanced keyboard's separate keys.
    {"Up CSI", "\x1b[A", 0xE0, 0x48, 0},
    {"Up SS3", "\x1bOA", 0xE0, 0x48, 0},
    {"Down", "\x1b[B", 0xE0, 0x50, 0},
    {"Right", "\x1b[C", 0xE0, 0x4D, 0},
    {"Left", "\x1b[D", 0xE0, 0x4B, 0},
    {"Home H", "\x1b[H", 0xE0, 0x47, 0},
    {"Home 1~", "\x1b[1~", 0xE0, 0x47, 0},
    {"End F", "\x1b[F", 0xE0, 0x4F, 0},
    {"End 4~", "\x1b[4~", 0xE0, 0x4F, 0},
    {"Page Up", "\x1b[5~", 0xE0, 0x49, 0},
    {"Page Down", "\x1b[6~", 0xE0, 0x51, 0},
    {"Insert", "\x1b[2~", 0xE0, 0x52, 0},
    {"Delete", "\x1b[3~", 0xE0, 0x53, 0},
    {"Alt-Home", "\x1b[1;3H", 0xE0, 0x47, A},
    {"Ctrl-Home", "\x1b[1;5H", 0xE0, 0x47, C},
    {"Shift-Del", "\x1b[3;2~", 0xE0, 0x53, S},
    {"Ctrl-Right", "\x1b[1;5C", 0xE0, 0x4D, C},
    {"Shift-Ctrl-Up", "\x1b[1;6A", 0xE0, 0x48, S | C},
    {"rxvt Ctrl-Del", "\x1b[3^", 0xE0, 0x53, C},
    // Code page 437 characters typed as UTF-8.
    {"e acute", "\xc3\xa9", 0x82, 0, 0},
    {"full block", "\xe2\x96\x88", 0xDB, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Keys, KeyTranslation, ::testing::ValuesIn(kKeys));

TEST(InputDecoder, LoneEscWaitsForTheTimeOutThenIsEsc) {
  InputDecoder decoder;
  decoder.Feed("\x1b", 100);
  InputEvent event;
  // At arrival the Esc may still start a sequence, so nothing comes out until the full time-out.
  EXPECT_FALSE(decoder.Next(event, 100));
  EXPECT_FALSE(decoder.Next(event, 100 + InputDecoder::EscapeTimeoutMs - 1));
  // Counts from now to the time-out: fed at 100 and asked at 110, it is EscapeTimeoutMs - 10; with
  // nothing held it is -1.
  EXPECT_EQ(decoder.MillisecondsToSettle(110), int(InputDecoder::EscapeTimeoutMs) - 10);
  ASSERT_TRUE(decoder.Next(event, 100 + InputDecoder::EscapeTimeoutMs));
  EXPECT_EQ(event.key.character, 27);
  EXPECT_EQ(event.key.scanCode, 0x01);
  EXPECT_EQ(decoder.MillisecondsToSettle(200), -1);
  EXPECT_LE(InputDecoder::EscapeTimeoutMs, 50u);
}

TEST(InputDecoder, SequenceSplitAcrossReadsIsOneKey) {
  InputDecoder decoder;
  InputEvent event;
  decoder.Feed("\x1b", 0);
  // Each piece is held rather than settled, because the whole sequence arrives within 25 ms.
  EXPECT_FALSE(decoder.Next(event, 5));
  decoder.Feed("[1", 10);
  EXPECT_FALSE(decoder.Next(event, 15));
  // The last piece and a letter arrive in one read, and the letter must come out as a key of its
  // own after Ctrl-F5.
  decoder.Feed("5;5~x", 20);
  ASSERT_TRUE(decoder.Next(event, 25));
  EXPECT_EQ(event.key.scanCode, 0x62);  // Ctrl-F5
  ASSERT_TRUE(decoder.Next(event, 25));
  EXPECT_EQ(event.key.character, 'x');
  EXPECT_FALSE(decoder.Next(event, 25));
}

TEST(InputDecoder, EscThenBracketOrOAloneAreAltKeysAfterTheTimeOut) {
  InputDecoder decoder;
  decoder.Feed("\x1bO", 0);
  InputEvent event;
  EXPECT_FALSE(decoder.Next(event, 1));
  // At exactly the time-out Esc O settles as Alt with a capital O, not as the start of an SS3
  // sequence.
  ASSERT_TRUE(decoder.Next(event, InputDecoder::EscapeTimeoutMs));
  EXPECT_EQ(event.key.character, 0);
  EXPECT_EQ(event.key.scanCode, 0x18);  // Alt-O (with Shift: the letter came as a capital)
  EXPECT_EQ(event.flags, A | S);
}

TEST(InputDecoder, EscFollowedByEscIsTwoEscKeys) {
  InputDecoder decoder;
  // The second Esc ends the first one as a key; the trailing Esc settles once DecodeAll has waited
  // out the time-out.
  const std::vector<InputEvent> events = DecodeAll(decoder, "\x1b\x1b");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].key.character, 27);
  EXPECT_EQ(events[1].key.character, 27);
}

TEST(InputDecoder, UnfinishedSequenceIsDroppedAfterTheTimeOut) {
  InputDecoder decoder;
  const std::vector<InputEvent> events = DecodeAll(decoder, "\x1b[1;5");
  EXPECT_TRUE(events.empty());
  // What follows later decodes normally.
  const std::vector<InputEvent> after = DecodeAll(decoder, "q", 2000);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].key.character, 'q');
}

TEST(InputDecoder, UnknownSequencesAndBytesGiveNothingAndDoNotSwallowTheNextKey) {
  InputDecoder decoder;
  // Focus report, an unknown tilde key, a lone continuation byte, then Enter.
  const std::vector<InputEvent> events = DecodeAll(decoder, "\x1b[I\x1b[99~\x80\r");
  // Only Enter comes out, because each unknown part is consumed whole and the carriage return is
  // never taken into one of them.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].key.character, 13);
}

TEST(InputDecoder, OverlongNumbersInSequencesStillEndTheSequence) {
  // Digits beyond any real parameter must neither overflow nor swallow the
  // key that follows.
  for (const std::string& bytes : {"\x1bO" + std::string(40, '5') + "C",
                                  "\x1b[" + std::string(40, '9') + ";5C",
                                  "\x1b[<0;" + std::string(40, '7') + ";3M"}) {
    SCOPED_TRACE(bytes);
    InputDecoder decoder;
    const std::vector<InputEvent> events = DecodeAll(decoder, bytes + "q");
    // Each sequence still ends as one event, however large its number, and q follows as the second
    // event.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].key.character, 'q');
  }
}

TEST(InputDecoder, BurstOfKeysComesOutInOrder) {
  InputDecoder decoder;
  const std::vector<InputEvent> events = DecodeAll(decoder, "a\x1b[Ab\x1bOPc");
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[0].key.character, 'a');
  EXPECT_EQ(events[1].key.scanCode, 0x48);
  EXPECT_EQ(events[2].key.character, 'b');
  EXPECT_EQ(events[3].key.scanCode, 0x3B);
  EXPECT_EQ(events[4].key.character, 'c');
}

// The count of events covers every report in the bytes; the other fields describe only the last
// event.
struct MouseCase {
  const char* name;
  std::string bytes;
  uint16_t buttons;  // held after the last report
  int column;
  int row;
  uint16_t flags;
  size_t events;
};

class MouseTranslation : public ::testing::TestWithParam<MouseCase> {};

TEST_P(MouseTranslation, FollowsTheButtonsAndPlace) {
  const MouseCase& c = GetParam();
  InputDecoder decoder;
  const std::vector<InputEvent> events = DecodeAll(decoder, c.bytes);
  ASSERT_EQ(events.size(), c.events) << c.name;
  const InputEvent& last = events.back();
  EXPECT_EQ(last.kind, InputEvent::Kind::Mouse) << c.name;
  EXPECT_EQ(last.buttons, c.buttons) << c.name;
  EXPECT_EQ(last.column, c.column) << c.name;
  EXPECT_EQ(last.row, c.row) << c.name;
  EXPECT_EQ(last.flags, c.flags) << c.name;
}

// In SGR reports M is a press or motion and m a release. The low bits pick the button, 4, 8 and 16
// add Shift, Alt and Ctrl, and 32 marks motion. The X10 report's bytes are offset by 32: space is
// button 0, '!' column 1, '%' row 5.
const MouseCase kMouse[] = {
    {"left press", "\x1b[<0;10;5M", button::Left, 10, 5, 0, 1},
    {"right press", "\x1b[<2;1;1M", button::Right, 1, 1, 0, 1},
    {"middle press", "\x1b[<1;80;25M", button::Middle, 80, 25, 0, 1},
    {"press and release", "\x1b[<0;10;5M\x1b[<0;10;5m", 0, 10, 5, 0, 2},
    {"drag with left held", "\x1b[<0;10;5M\x1b[<32;12;6M", button::Left, 12, 6, 0, 2},
    {"left and right held", "\x1b[<0;3;3M\x1b[<2;3;3M", button::Left | button::Right, 3, 3,
     0, 2},
    {"right released, left held", "\x1b[<0;3;3M\x1b[<2;3;3M\x1b[<2;3;3m", button::Left, 3, 3,
     0, 3},
    {"ctrl click", "\x1b[<16;4;4M", button::Left, 4, 4, C, 1},
    {"alt click", "\x1b[<8;4;4M", button::Left, 4, 4, A, 1},
    {"shift click", "\x1b[<4;4;4M", button::Left, 4, 4, S, 1},
    {"old X10 report", "\x1b[M !%", button::Left, 1, 5, 0, 1},
};

INSTANTIATE_TEST_SUITE_P(Mouse, MouseTranslation, ::testing::ValuesIn(kMouse));

TEST(InputDecoder, WheelReportsGiveNoEvent) {
  InputDecoder decoder;
  // Codes 64 and 65 are wheel reports: no event, and no button is left held.
  EXPECT_TRUE(DecodeAll(decoder, "\x1b[<64;10;5M\x1b[<65;10;5M").empty());
  EXPECT_EQ(decoder.Buttons(), 0);
}

TEST(InputDecoder, MouseReportSplitAcrossReads) {
  InputDecoder decoder;
  InputEvent event;
  decoder.Feed("\x1b[<0;4", 0);
  EXPECT_FALSE(decoder.Next(event, 2));
  decoder.Feed("2;7M", 3);
  ASSERT_TRUE(decoder.Next(event, 4));
  EXPECT_EQ(event.kind, InputEvent::Kind::Mouse);
  EXPECT_EQ(event.column, 42);
  EXPECT_EQ(event.row, 7);
}

TEST(KeystrokeOfByte, EveryAsciiByteIsAKeyAndNoHighByteIs) {
  Keystroke key;
  uint16_t flags = 0;
  for (int byte = 0; byte < 0x80; ++byte) {
    EXPECT_TRUE(KeystrokeOfByte(static_cast<uint8_t>(byte), key, flags)) << byte;
  }
  // No byte from 0x80 up is a key alone; such bytes only count inside UTF-8 sequences.
  for (int byte = 0x80; byte < 0x100; ++byte) {
    EXPECT_FALSE(KeystrokeOfByte(static_cast<uint8_t>(byte), key, flags)) << byte;
  }
}

}  // namespace
}  // namespace tamsel
