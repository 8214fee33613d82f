#include "platform/host/input_queues.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/scan_codes.h"

namespace astrion {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<int>;

constexpr KeyboardKey kRight{scan::kRight, true};
constexpr KeyboardKey kCtrl{scan::kCtrl, false};
constexpr KeyboardKey kSpace{scan::kSpace, false};
constexpr KeyboardKey kEsc{scan::kEsc, false};
constexpr KeyboardKey kLetterJ{scan::kJ, false};

Bytes Drain(InputQueues& queues) {
  Bytes bytes;
  while (queues.HasUnreadPortByte()) bytes.push_back(queues.ReadPort());
  return bytes;
}

// The key reader's rule over bytes read one by one: the keys it reports.
struct Reader {
  std::uint8_t last = 0;
  std::vector<int> reported;
  void Read(std::uint8_t byte) {
    if (unsigned{byte} >= unsigned{last} + 128 && last != 0) reported.push_back(last);
    last = byte;
  }
  void ReadAll(InputQueues& queues) {
    while (queues.HasUnreadPortByte()) Read(queues.ReadPort());
  }
};

TEST(InputQueuesTest, PortShowsEachByteUntilReadOnceThenKeepsTheLast) {
  InputQueues queues;
  EXPECT_EQ(queues.ReadPort(), 0);  // nothing ever sent
  queues.KeyEvent(KeyAction::kTap, kCtrl, 0us);
  EXPECT_TRUE(queues.HasUnreadPortByte());
  EXPECT_EQ(queues.ReadPort(), 0x1D);
  EXPECT_EQ(queues.ReadPort(), 0x9D);
  EXPECT_FALSE(queues.HasUnreadPortByte());
  EXPECT_EQ(queues.ReadPort(), 0x9D);
}

TEST(InputQueuesTest, KeysCostTheBytesTheReaderNeedsAndNoMore) {
  struct Case {
    const char* name;
    std::vector<std::pair<KeyAction, KeyboardKey>> events;
    Bytes port;
  };
  const Case cases[] = {
      {"a tap of a cursor key: make and break, no prefixes", {{KeyAction::kTap, kRight}}, {77, 77 + 128}},
      {"press and release, read late", {{KeyAction::kPress, kRight}, {KeyAction::kRelease, kRight}}, {77, 77 + 128}},
      // With Ctrl held, the PC's prefix before the cursor key reports Ctrl.
      {"a prefix that reports the held key stays",
       {{KeyAction::kPress, kCtrl}, {KeyAction::kPress, kRight}},
       {29, 0xE0, 77}},
      // Keypad 2 (80) was pressed after Right (77): Right's release reports
      // it on the PC through its prefix, and the break alone would not.
      {"a prefix that reports where the break would not stays",
       {{KeyAction::kPress, kRight}, {KeyAction::kPress, {scan::kDown, false}}, {KeyAction::kRelease, kRight}},
       {77, 80, 0xE0, 77 + 128}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InputQueues queues;
    for (const auto& [action, key] : c.events) queues.KeyEvent(action, key, 0us);
    EXPECT_EQ(Drain(queues), c.port);
  }
}

// Read after every event, the queue makes the reader report exactly what the
// PC's own bytes would have: the bytes it leaves out carry nothing.
TEST(InputQueuesTest, ReportsWhatThePcBytesReportWhenTheReaderKeepsUp) {
  const KeyboardKey keys[] = {kRight, kCtrl, kSpace, {scan::kUp, true}, {scan::kAlt, true}, {scan::kPageDown, false}};
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    InputQueues queues;
    Reader ours;
    Reader pc;
    std::vector<bool> down(std::size(keys), false);
    for (int step = 0; step < 30; ++step) {
      const std::size_t k = random() % std::size(keys);
      const KeyboardKey key = keys[k];
      const KeyAction action = down[k] ? (random() % 3 == 0 ? KeyAction::kRelease : KeyAction::kRepeat)
                                       : (random() % 2 == 0 ? KeyAction::kTap : KeyAction::kPress);
      down[k] = action == KeyAction::kPress || action == KeyAction::kRepeat;
      const auto send = [&](std::uint8_t code) {
        if (key.extended) pc.Read(0xE0);
        pc.Read(code);
      };
      if (action != KeyAction::kRelease) send(key.make);
      if (action == KeyAction::kTap || action == KeyAction::kRelease) send(static_cast<std::uint8_t>(key.make | 0x80));
      queues.KeyEvent(action, key, std::chrono::milliseconds(step * 100));
      ours.ReadAll(queues);
    }
    ASSERT_EQ(ours.reported, pc.reported) << "round " << round;
  }
}

TEST(InputQueuesTest, HeldKeysRepeatOnlyWhenTheReaderHasCaughtUpAndStopAtTheRelease) {
  InputQueues queues;
  Reader reader;
  queues.KeyEvent(KeyAction::kPress, kRight, 0ms);
  for (int i = 1; i <= 10; ++i) queues.KeyEvent(KeyAction::kRepeat, kRight, i * 33ms);
  reader.ReadAll(queues);
  EXPECT_EQ(reader.reported, std::vector<int>{}) << "repeats before the first read pile up nowhere";
  queues.KeyEvent(KeyAction::kRepeat, kRight, 400ms);
  EXPECT_EQ(Drain(queues), (Bytes{0xE0, 77}));
  // A repeat is queued, the reader reads its prefix (one move), then the key
  // is let go: the repeat's make code goes, and the release acts no more.
  queues.KeyEvent(KeyAction::kRepeat, kRight, 433ms);
  reader.Read(queues.ReadPort());
  queues.KeyEvent(KeyAction::kRelease, kRight, 450ms);
  reader.ReadAll(queues);
  EXPECT_EQ(reader.reported, std::vector<int>{77});
  EXPECT_FALSE(queues.HasUnreadPortByte());

  // A plain key's repeats say nothing: its make code again.
  queues.KeyEvent(KeyAction::kPress, kSpace, 500ms);
  Drain(queues);
  queues.KeyEvent(KeyAction::kRepeat, kSpace, 533ms);
  EXPECT_FALSE(queues.HasUnreadPortByte());
}

// The Ctrl of Ctrl+Z went up while the program was stopped: neither the
// next cursor key's prefix nor anything else reports it, whether the reader
// had read its make code or not; a key pressed after acts as usual.
TEST(InputQueuesTest, HeldKeysLostReportNothingAndTheNextKeyActs) {
  for (const bool readFirst : {true, false}) {
    SCOPED_TRACE(readFirst ? "make code read" : "make code unread");
    InputQueues queues;
    Reader reader;
    queues.KeyEvent(KeyAction::kPress, kCtrl, 0ms);
    queues.KeyEvent(KeyAction::kPress, kSpace, 10ms);
    queues.KeyEvent(KeyAction::kRepeat, kSpace, 40ms);
    if (readFirst) reader.ReadAll(queues);
    queues.HeldKeysLost();
    queues.KeyEvent(KeyAction::kTap, kRight, 100ms);
    queues.KeyEvent(KeyAction::kTap, kSpace, 200ms);
    reader.ReadAll(queues);
    EXPECT_EQ(reader.reported, (std::vector<int>{77, 57}));
  }
  InputQueues released;
  released.KeyEvent(KeyAction::kTap, kSpace, 0ms);
  released.HeldKeysLost();
  EXPECT_EQ(Drain(released), (Bytes{57, 57 + 128})) << "after a release the port needs nothing more";
}

TEST(InputQueuesTest, ALegacyAutorepeatMergesWhileTheReaderIsBehindButTypingNever) {
  struct Case {
    const char* name;
    std::chrono::milliseconds gap;
    bool readBetween;  // the reader took each tap before the next came
    int acted;
  };
  const Case cases[] = {
      {"autorepeat outrunning a slow loop", 30ms, false, 1},
      {"the same key typed 50 ms apart", 50ms, false, 5},
      {"the same key typed ahead in one go", 0ms, false, 5},
      {"autorepeat that the loop keeps up with", 30ms, true, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InputQueues queues;
    Reader reader;
    for (int i = 0; i < 5; ++i) {
      queues.KeyEvent(KeyAction::kTap, kRight, i * c.gap);
      if (c.readBetween) reader.ReadAll(queues);
    }
    reader.ReadAll(queues);
    EXPECT_EQ(static_cast<int>(reader.reported.size()), c.acted);
  }
}

TEST(InputQueuesTest, TakingAKeystrokeToThrowItAwayLeavesThePortAlone) {
  InputQueues queues;
  queues.KeyEvent(KeyAction::kTap, kRight, 0ms);
  queues.KeyEvent(KeyAction::kTap, kLetterJ, 0ms);
  queues.Key({scan::kJ, 'j'});
  queues.KeyEvent(KeyAction::kTap, kSpace, 0ms);
  queues.Key({scan::kSpace, ' '});
  while (queues.TakeKeystroke()) {
  }
  EXPECT_EQ(Drain(queues), (Bytes{77, 77 + 128, 36, 36 + 128, 57, 57 + 128}));
}

TEST(InputQueuesTest, AKeystrokeReadAsTextTakesThePortBytesUpToItsKey) {
  InputQueues queues;
  queues.KeyEvent(KeyAction::kTap, kEsc, 0ms);  // typed into the name: seen by nobody
  queues.KeyEvent(KeyAction::kTap, kLetterJ, 10ms);
  queues.Key({scan::kJ, 'j'});
  queues.KeyEvent(KeyAction::kTap, {scan::kF5, false}, 20ms);  // typed after the name
  ASSERT_EQ(queues.TakeTypedKeystroke()->character, 'j');
  EXPECT_EQ(Drain(queues), (Bytes{scan::kF5, scan::kF5 + 128}));
}

TEST(InputQueuesTest, APauseForgetsTheKeysPressedAndReleasedWithinIt) {
  InputQueues queues;
  queues.KeyEvent(KeyAction::kTap, kSpace, 0ms);  // before the pause, unread
  queues.KeyEvent(KeyAction::kPress, kCtrl, 0ms);  // held into the pause
  const std::uint64_t from = queues.KeyEvents();
  queues.KeyEvent(KeyAction::kTap, kEsc, 10ms);
  queues.KeyEvent(KeyAction::kPress, kLetterJ, 20ms);
  queues.KeyEvent(KeyAction::kRepeat, kLetterJ, 30ms);
  queues.KeyEvent(KeyAction::kRelease, kLetterJ, 40ms);
  queues.KeyEvent(KeyAction::kRelease, kCtrl, 50ms);  // its press came before
  queues.KeyEvent(KeyAction::kPress, kRight, 60ms);    // still held at the end
  const std::uint64_t to = queues.KeyEvents();
  queues.KeyEvent(KeyAction::kTap, {scan::kF1, false}, 70ms);  // after the pause
  queues.ForgetPause(from, to);
  EXPECT_EQ(Drain(queues), (Bytes{57, 57 + 128, 29, 29 + 128, 77, scan::kF1, scan::kF1 + 128}));
}

TEST(InputQueuesTest, FullKeystrokeBufferDropsNewKeystrokes) {
  InputQueues queues;
  for (std::size_t i = 0; i < InputQueues::kKeystrokeCapacity + 2; ++i) {
    queues.Key({0, static_cast<std::uint8_t>('a' + i)});
  }
  std::string typed;
  while (const auto keystroke = queues.TakeKeystroke()) typed.push_back(static_cast<char>(keystroke->character));
  EXPECT_EQ(typed, "abcdefghijklmnop");
}

}  // namespace
}  // namespace astrion
