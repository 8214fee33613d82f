#include "platform/host/input_queues.h"

#include <gtest/gtest.h>

#include <vector>

namespace astrion {
namespace {

TEST(InputQueuesTest, PortShowsEachByteUntilReadOnceThenKeepsTheLast) {
  InputQueues queues;
  EXPECT_EQ(queues.ReadPort(), 0);  // nothing ever sent
  queues.PortByte(0x1D);
  queues.PortByte(0x9D);
  EXPECT_TRUE(queues.HasUnreadPortByte());
  EXPECT_EQ(queues.ReadPort(), 0x1D);
  EXPECT_EQ(queues.ReadPort(), 0x9D);
  EXPECT_FALSE(queues.HasUnreadPortByte());
  EXPECT_EQ(queues.ReadPort(), 0x9D);
}

TEST(InputQueuesTest, FullPortQueueDropsItsOldestBytes) {
  InputQueues queues;
  const int sent = static_cast<int>(InputQueues::kPortCapacity) + 3;
  for (int i = 1; i <= sent; ++i) queues.PortByte(static_cast<std::uint8_t>(i));
  std::vector<int> read;
  while (queues.HasUnreadPortByte()) read.push_back(queues.ReadPort());
  ASSERT_EQ(read.size(), InputQueues::kPortCapacity);
  EXPECT_EQ(read.front(), 4);
  EXPECT_EQ(read.back(), sent);
}

TEST(InputQueuesTest, TakingAKeystrokeDropsOnlyThePortBytesBeforeItsMakeCode) {
  InputQueues queues;
  EXPECT_FALSE(queues.TakeKeystroke());
  queues.PortByte(0x1C);  // stale bytes before the key
  queues.PortByte(0x9C);
  queues.PortByte(0x24);
  queues.Key({0x24, 'j'});
  queues.PortByte(0xA4);
  queues.PortByte(0xE0);  // a key without a keystroke, typed right after
  queues.PortByte(0x49);
  const auto keystroke = queues.TakeKeystroke();
  ASSERT_TRUE(keystroke);
  EXPECT_EQ(keystroke->character, 'j');
  // The key reader empties the keystroke buffer at every poll: the key's
  // make code and the bytes after it must still reach it in order.
  std::vector<int> port;
  while (queues.HasUnreadPortByte()) port.push_back(queues.ReadPort());
  EXPECT_EQ(port, (std::vector<int>{0x24, 0xA4, 0xE0, 0x49}));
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
