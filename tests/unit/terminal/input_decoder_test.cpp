/*
 * Feeds terminal byte sequences to an InputDecoder and compares the PC scan codes and the typed
 * characters that come out. Recorder is the sink: it keeps port bytes and keystrokes apart, so a
 * key without a character and a character without its key both show. The table tests go through
 * Decode, which runs a new decoder for each row; tests about pauses, split reads or focus hold the
 * decoder themselves, because its state between calls matters there. Time is an argument of Feed
 * and Expire, so nothing sleeps. SetKittyEvents selects whether releases and repeats are expected
 * or presses alone.
 */
#include "platform/terminal/input_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace astrion {
namespace {

using namespace std::chrono_literals;

// Records the bytes the PC keyboard sends for each key event.
struct Recorder final : InputSink {
  // Every action except a release sends the make code, and a tap or a release sends the break
  // code, which is the make code with bit 7 set. A tap of the up arrow (72, extended) gives E0 48
  // E0 C8 in hexadecimal.
  void KeyEvent(KeyAction action, KeyboardKey key, Microseconds) override {
    const auto send = [&](std::uint8_t code) {
      // The prefix belongs to each code, not to the key event, so a tap of an extended key carries
      // it twice.
      if (key.extended) port.push_back(0xE0);
      port.push_back(code);
    };
    if (action != KeyAction::kRelease) send(key.make);
    if (action == KeyAction::kTap || action == KeyAction::kRelease) send(static_cast<std::uint8_t>(key.make | 0x80));
  }
  // Characters arrive apart from key events: Tab gives codes and no character, while a letter
  // gives both.
  void Key(Keystroke keystroke) override { text.push_back(keystroke); }
  void FocusChanged(Microseconds) override { ++focusChanges; }
  std::vector<std::uint8_t> port;
  std::vector<Keystroke> text;
  int focusChanges = 0;
};

// Holds both results of one run, so that a row can demand codes without text, as for arrows, or
// nothing at all, as for a terminal's answers.
struct Decoded {
  std::vector<std::uint8_t> port;
  std::string characters;  // the keystrokes' characters
};

// Feeds `bytes` at once, then lets any lone ESC settle.
Decoded Decode(std::string_view bytes, bool kitty) {
  InputDecoder decoder;
  // The mode has to be set before the bytes are fed, since it decides how they are read.
  decoder.SetKittyEvents(kitty);
  Recorder sink;
  decoder.Feed({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, 0us, sink);
  // One second is far beyond the 25 ms pause, so a trailing ESC becomes a key here. Without this
  // call the lone ESC row would yield nothing.
  decoder.Expire(1s, sink);
  Decoded out{sink.port, {}};
  // Narrowed to char so that CP437 codes above 0x7F compare equal to the hex escapes in the
  // expected strings.
  for (const Keystroke& k : sink.text) out.characters.push_back(static_cast<char>(k.character));
  return out;
}

constexpr std::uint8_t E0 = 0xE0;
// Break code of a make code: Br(72) is 200. The E0 prefix is written out separately in the tables
// because it is not changed by a release.
constexpr std::uint8_t Br(std::uint8_t make) { return static_cast<std::uint8_t>(make | 0x80); }

// `bytes` only views its text, so rows must use string literals or other storage that outlives the
// table.
struct Case {
  const char* name;
  std::string_view bytes;
  std::vector<std::uint8_t> port;
  std::string characters;
};

// Legacy terminals report presses only: every key is its make code followed
// by its break code.
TEST(InputDecoderTest, LegacyKeysBecomeMakeAndBreakCodes) {
  // Make codes are in decimal. Literals such as "\x1b" "1" are split because a hex escape swallows
  // every hex digit after it. Alt arrives as an ESC before the character: Alt+1 to Alt+7 become F1
  // to F7, so Alt+7 gives 65, but Alt+8 stays key 8 with code 9. Rows with an empty port check
  // that answers and unknown sequences are consumed whole, with no stray digits typed; the x after
  // the unknown one must still get through.
  const std::vector<Case> cases = {
      {"lone ESC", "\x1b", {1, Br(1)}, ""},
      {"digit 1", "1", {2, Br(2)}, "1"},
      {"digit 4", "4", {5, Br(5)}, "4"},
      {"J", "j", {36, Br(36)}, "j"},
      {"shifted N", "N", {49, Br(49)}, "N"},
      {"Space", " ", {57, Br(57)}, " "},
      {"Enter stands in for Ctrl", "\r", {29, Br(29)}, "\r"},
      {"line feed is Enter too", "\n", {29, Br(29)}, "\r"},
      {"Tab stands in for Alt", "\t", {56, Br(56)}, ""},
      {"Shift+Tab", "\x1b[Z", {56, Br(56)}, ""},
      {"Backspace 0x7F", "\x7f", {14, Br(14)}, "\b"},
      {"Backspace 0x08", "\b", {14, Br(14)}, "\b"},
      {"F1", "\x1bOP", {59, Br(59)}, ""},
      {"F2", "\x1bOQ", {60, Br(60)}, ""},
      {"F3", "\x1bOR", {61, Br(61)}, ""},
      {"F4", "\x1bOS", {62, Br(62)}, ""},
      {"F1 as CSI 11~", "\x1b[11~", {59, Br(59)}, ""},
      {"F1 of the Linux console", "\x1b[[A", {59, Br(59)}, ""},
      {"F5", "\x1b[15~", {63, Br(63)}, ""},
      {"F6", "\x1b[17~", {64, Br(64)}, ""},
      {"F7", "\x1b[18~", {65, Br(65)}, ""},
      {"up", "\x1b[A", {E0, 72, E0, Br(72)}, ""},
      {"down", "\x1b[B", {E0, 80, E0, Br(80)}, ""},
      {"right", "\x1b[C", {E0, 77, E0, Br(77)}, ""},
      {"left", "\x1b[D", {E0, 75, E0, Br(75)}, ""},
      {"up, application mode", "\x1bOA", {E0, 72, E0, Br(72)}, ""},
      {"left, application mode", "\x1bOD", {E0, 75, E0, Br(75)}, ""},
      {"Ctrl+up keeps the key", "\x1b[1;5A", {E0, 72, E0, Br(72)}, ""},
      {"PgUp", "\x1b[5~", {E0, 73, E0, Br(73)}, ""},
      {"PgDn", "\x1b[6~", {E0, 81, E0, Br(81)}, ""},
      {"Ins", "\x1b[2~", {E0, 82, E0, Br(82)}, ""},
      {"End", "\x1b[F", {E0, 79, E0, Br(79)}, ""},
      {"End as CSI 4~", "\x1b[4~", {E0, 79, E0, Br(79)}, ""},
      {"End, application mode", "\x1bOF", {E0, 79, E0, Br(79)}, ""},
      {"keypad 5 without Num Lock", "\x1b[E", {76, Br(76)}, ""},
      {"keypad 0, application keypad", "\x1bOp", {82, Br(82)}, "0"},
      {"keypad 1, application keypad", "\x1bOq", {79, Br(79)}, "1"},
      {"keypad 8, application keypad", "\x1bOx", {72, Br(72)}, "8"},
      {"keypad 9, application keypad", "\x1bOy", {73, Br(73)}, "9"},
      {"keypad Enter, application keypad", "\x1bOM", {29, Br(29)}, "\r"},
      {"Alt+j: the key, not its character", "\x1bj", {36, Br(36)}, ""},
      {"Alt+1 stands in for F1", "\x1b" "1", {59, Br(59)}, ""},
      {"Alt+7 stands in for F7", "\x1b" "7", {65, Br(65)}, ""},
      {"Alt+8 is the key 8 alone", "\x1b" "8", {9, Br(9)}, ""},
      {"two keys in one read", "\x1b[A1", {E0, 72, E0, Br(72), 2, Br(2)}, "1"},
      {"a kitty answer is no key", "\x1b[?1u", {}, ""},
      {"a device-attributes answer is no key", "\x1b[?62;22c", {}, ""},
      {"an unknown sequence is dropped", "\x1b[99~x", {45, Br(45)}, "x"},
      {"Ctrl+A is no character", "\x01", {}, ""},
  };
  // EXPECT rather than ASSERT, so that one wrong row does not hide the others; the row's name
  // tells them apart.
  for (const Case& c : cases) {
    const Decoded got = Decode(c.bytes, false);
    EXPECT_EQ(got.port, c.port) << c.name;
    EXPECT_EQ(got.characters, c.characters) << c.name;
  }
}

// With kitty's event types a press sends the make code, a repeat the make
// code again, a release the break code; modifiers alone are keys.
TEST(InputDecoderTest, KittyEventsBecomeWhatThePcSends) {
  // The second field is 1 plus the modifier bits, then an optional event type: 2 repeats, 3
  // releases, and none is a press. So 5 is Ctrl, 65 Caps Lock and 129 Num Lock, and "57442;1:3"
  // releases left Ctrl, giving 157. The key code stays that of the unshifted key: Shift+n is 110
  // with modifier 2, and the decoder makes the N itself. It cannot do so for Shift+1, whose
  // character depends on the layout, unless a third field supplies it, as 33 does for "!".
  const std::vector<Case> cases = {
      {"left Ctrl press", "\x1b[57442;5u", {29}, ""},
      {"left Ctrl release", "\x1b[57442;1:3u", {Br(29)}, ""},
      {"right Ctrl press and release", "\x1b[57448;5u\x1b[57448;1:3u", {E0, 29, E0, Br(29)}, ""},
      {"left Alt press and release", "\x1b[57443;3u\x1b[57443;1:3u", {56, Br(56)}, ""},
      {"right Alt press and release", "\x1b[57449;3u\x1b[57449;1:3u", {E0, 56, E0, Br(56)}, ""},
      {"Shift press", "\x1b[57441;2u", {42}, ""},
      {"Enter press types Enter", "\x1b[13u", {29}, "\r"},
      {"Enter release", "\x1b[13;1:3u", {Br(29)}, ""},
      {"Tab press and release", "\x1b[9u\x1b[9;1:3u", {56, Br(56)}, ""},
      {"ESC press and release", "\x1b[27u\x1b[27;1:3u", {1, Br(1)}, ""},
      {"Backspace", "\x1b[127u\x1b[127;1:3u", {14, Br(14)}, "\b"},
      {"Space", "\x1b[32u\x1b[32;1:3u", {57, Br(57)}, " "},
      {"digit 3", "\x1b[51u\x1b[51;1:3u", {4, Br(4)}, "3"},
      {"j held: press, repeats, release", "\x1b[106u\x1b[106;1:2u\x1b[106;1:2u\x1b[106;1:3u",
       {36, 36, 36, Br(36)}, "jjj"},
      {"n", "\x1b[110u\x1b[110;1:3u", {49, Br(49)}, "n"},
      {"Shift+n types N", "\x1b[110;2u", {49}, "N"},
      {"Caps Lock+n types N", "\x1b[110;65u", {49}, "N"},
      {"Ctrl+n types nothing", "\x1b[110;5u", {49}, ""},
      {"Shift+1: the key, but the layout's character is unknown", "\x1b[49;2u", {2}, ""},
      {"F1 press and release", "\x1b[P\x1b[1;1:3P", {59, Br(59)}, ""},
      {"F4 press and release", "\x1b[S\x1b[1;1:3S", {62, Br(62)}, ""},
      {"F5 press and release", "\x1b[15~\x1b[15;1:3~", {63, Br(63)}, ""},
      {"F7 press and release", "\x1b[18~\x1b[18;1:3~", {65, Br(65)}, ""},
      {"up press and release", "\x1b[A\x1b[1;1:3A", {E0, 72, E0, Br(72)}, ""},
      {"left held repeats with its prefix", "\x1b[D\x1b[1;1:2D\x1b[1;1:3D", {E0, 75, E0, 75, E0, Br(75)}, ""},
      {"End", "\x1b[F\x1b[1;1:3F", {E0, 79, E0, Br(79)}, ""},
      {"PgUp", "\x1b[5~\x1b[5;1:3~", {E0, 73, E0, Br(73)}, ""},
      {"PgDn", "\x1b[6~\x1b[6;1:3~", {E0, 81, E0, Br(81)}, ""},
      {"Ins", "\x1b[2~\x1b[2;1:3~", {E0, 82, E0, Br(82)}, ""},
      {"keypad 4, Num Lock off", "\x1b[57417u\x1b[57417;1:3u", {75, Br(75)}, ""},
      {"keypad 6, Num Lock off", "\x1b[57418u", {77}, ""},
      {"keypad 8, Num Lock off", "\x1b[57419u", {72}, ""},
      {"keypad 2, Num Lock off", "\x1b[57420u", {80}, ""},
      {"keypad 9, Num Lock off", "\x1b[57421u", {73}, ""},
      {"keypad 3, Num Lock off", "\x1b[57422u", {81}, ""},
      {"keypad 1, Num Lock off", "\x1b[57424u", {79}, ""},
      {"keypad 0, Num Lock off", "\x1b[57425u", {82}, ""},
      {"keypad 5, Num Lock off", "\x1b[E\x1b[1;1:3E", {76, Br(76)}, ""},
      {"keypad 1, Num Lock on", "\x1b[57400;129u\x1b[57400;129:3u", {79, Br(79)}, "1"},
      {"keypad 8, Num Lock on", "\x1b[57407;129u", {72}, "8"},
      {"keypad 0, Num Lock on", "\x1b[57399;129u", {82}, "0"},
      {"a press in the legacy form is a tap", "a", {30, Br(30)}, "a"},
      {"text given by the terminal wins", "\x1b[49;2;33u", {2}, "!"},
      {"text after an empty modifier field", "\x1b[97;;97u\x1b[97;1:3u", {30, Br(30)}, "a"},
      {"an unknown functional key", "\x1b[57376u", {}, ""},
  };
  for (const Case& c : cases) {
    // Kitty mode is on, yet a plain "a" must still work: with no release to come, it is sent as a
    // complete tap.
    const Decoded got = Decode(c.bytes, true);
    EXPECT_EQ(got.port, c.port) << c.name;
    EXPECT_EQ(got.characters, c.characters) << c.name;
  }
}

// Terminals send UTF-8 while keystrokes carry CP437 codes, so ä, two bytes or code point 228, must
// come out as the single byte 0x84.
TEST(InputDecoderTest, Utf8BecomesCp437Keystrokes) {
  struct Text {
    const char* name;
    std::string_view utf8;
    std::string cp437;
    // Defaults to false so that the plain UTF-8 rows can leave it out.
    bool kitty = false;
  };
  // 0xC3 announces a second byte, but x is not a continuation byte: only the 0xC3 is dropped, and
  // x is read as a new character. 0xC0 0xAF would be a two-byte form of the slash and 0xED 0xA0
  // 0x80 would be U+D800; neither may type anything, and the letter after each must survive.
  const std::vector<Text> cases = {
      {"umlauts", "äöüÄÖÜ", "\x84\x94\x81\x8E\x99\x9A"},
      {"sharp s and accents", "ßéñ", "\xE1\x82\xA4"},
      {"a character CP437 lacks is dropped", "a€b", "ab"},
      {"control characters are dropped", "a\x01\x1f" "b", "ab"},
      {"invalid UTF-8 is dropped and the next byte read afresh", "\xC3x\x80\xFF" "y", "xy"},
      {"an overlong encoding is no character", "\xC0\xAF" "z", "z"},
      {"a surrogate is no character", "\xED\xA0\x80q", "q"},
      {"kitty: ä by its code point", "\x1b[228u", "\x84", true},
      {"kitty: Shift+ä", "\x1b[228;2u", "\x8E", true},
  };
  for (const Text& c : cases) {
    EXPECT_EQ(Decode(c.utf8, c.kitty).characters, c.cp437) << c.name;
  }
  // The umlauts sit on their German keys.
  EXPECT_EQ(Decode("ä", false).port, (std::vector<std::uint8_t>{40, Br(40)}));
}

// A lone ESC is told from the start of a sequence by a pause of 25 ms.
TEST(InputDecoderTest, LoneEscapeIsToldFromASequenceByThePause) {
  // Passes the arrival time explicitly, so each block below can place its bytes on either side of
  // the pause.
  const auto feed = [](InputDecoder& decoder, std::string_view bytes, Microseconds at, Recorder& sink) {
    decoder.Feed({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, at, sink);
  };
  {
    // The rest of the sequence a moment later: one arrow key.
    InputDecoder decoder;
    Recorder sink;
    feed(decoder, "\x1b", 0us, sink);
    // The deadline is the arrival time plus the pause, 0 + 25 ms, and tells the caller when Expire
    // is due.
    ASSERT_EQ(decoder.Deadline(), std::optional<Microseconds>(25ms));
    // One millisecond early, the ESC must be kept back, or the arrow would be split into ESC, [
    // and A.
    decoder.Expire(24ms, sink);
    EXPECT_TRUE(sink.port.empty());
    feed(decoder, "[A", 24ms, sink);
    EXPECT_EQ(sink.port, (std::vector<std::uint8_t>{E0, 72, E0, Br(72)}));
    // A finished sequence leaves nothing pending, so the caller has no reason to wake up.
    EXPECT_FALSE(decoder.Deadline());
  }
  {
    // Nothing follows: ESC once the pause is over.
    InputDecoder decoder;
    Recorder sink;
    feed(decoder, "\x1b", 0us, sink);
    // The limit is inclusive: at exactly 25 ms the ESC is already a key.
    decoder.Expire(25ms, sink);
    EXPECT_EQ(sink.port, (std::vector<std::uint8_t>{1, Br(1)}));
  }
  {
    // Bytes after the pause are keys of their own, even when nobody expired the ESC.
    InputDecoder decoder;
    Recorder sink;
    feed(decoder, "\x1b", 0us, sink);
    // Feed has to compare times itself before it joins bytes to a waiting ESC. At 30 ms the ESC is
    // settled first, and then [ and A are typed as keys 26 and 30.
    feed(decoder, "[A", 30ms, sink);
    EXPECT_EQ(sink.port, (std::vector<std::uint8_t>{1, Br(1), 26, Br(26), 30, Br(30)}));
  }
  {
    // ESC ESC [A: a key, then a sequence.
    EXPECT_EQ(Decode("\x1b\x1b[A", false).port, (std::vector<std::uint8_t>{1, Br(1), E0, 72, E0, Br(72)}));
  }
}

TEST(InputDecoderTest, SequencesSplitAcrossReadsAndOverlongOnesAreSafe) {
  InputDecoder decoder;
  decoder.SetKittyEvents(true);
  Recorder sink;
  const std::string_view release = "\x1b[57442;1:3u";
  // One byte per call, as a slow line may deliver them, so the partial sequence must survive
  // between Feeds. All carry the same time, which keeps the ESC pause from running out.
  for (char c : release) {
    const auto byte = static_cast<std::uint8_t>(c);
    decoder.Feed({&byte, 1}, 1ms, sink);
  }
  // Exactly one break code: no fragment of the sequence was taken for a key of its own.
  EXPECT_EQ(sink.port, (std::vector<std::uint8_t>{Br(29)}));

  // Parameters far beyond any key's, and huge numbers: dropped, and the decoder reads on.
  const std::string overlong = "\x1b[" + std::string(200, '9') + "u" + "\x1b[99999999999999999;1:3u" + "j";
  // 200 digits and then a 17-digit number, too large for 32 bits. Both sequences must be skipped
  // up to their final u, leaving only the tap of j; a decoder that gave up halfway would type the
  // remaining digits.
  const Decoded got = Decode(overlong, false);
  EXPECT_EQ(got.port, (std::vector<std::uint8_t>{36, Br(36)}));
}

// Focus reports are no keys: the sink hears of them, the port does not.
TEST(InputDecoderTest, FocusReportsReachTheSinkAndNoKey) {
  InputDecoder decoder;
  decoder.SetKittyEvents(true);
  Recorder sink;
  // Focus lost, focus gained, then an Enter release whose press was never seen, as happens when
  // the key went down in another window.
  const std::string_view bytes = "\x1b[O\x1b[I\x1b[13;1:3u";
  decoder.Feed({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, 0us, sink);
  // Each report counts once, whichever way the focus went; the sink's callback does not say which.
  EXPECT_EQ(sink.focusChanges, 2);
  // The decoder passes on a release without its press as 157. It does not remember which keys are
  // down, so unmatched releases have to be filtered after it.
  EXPECT_EQ(sink.port, (std::vector<std::uint8_t>{Br(29)})) << "the release is the gate's to drop";
}

}  // namespace
}  // namespace astrion
