// What the keyboard has delivered and the game not yet read: the bytes for
// the keyboard port and the BIOS keystroke buffer, both bounded.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/keyboard.h"
#include "platform/host/input_sink.h"

namespace astrion {

// A ring of fixed capacity.
template <typename T, std::size_t kCapacity>
class BoundedQueue {
 public:
  bool Empty() const { return count_ == 0; }
  bool Full() const { return count_ == kCapacity; }
  std::size_t Size() const { return count_; }
  void Push(T value) {
    items_[(head_ + count_) % kCapacity] = value;
    ++count_;
  }
  T Pop() {
    const T value = items_[head_];
    head_ = (head_ + 1) % kCapacity;
    --count_;
    return value;
  }
  const T& Back() const { return items_[(head_ + count_ - 1) % kCapacity]; }
  void Clear() { count_ = 0; }

 private:
  std::array<T, kCapacity> items_{};
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

class InputQueues final : public InputSink {
 public:
  static constexpr std::size_t kPortCapacity = 64;
  // The BIOS buffer's 15 keystrokes, and one more.
  static constexpr std::size_t kKeystrokeCapacity = 16;

  // A full port queue drops its oldest byte: the newest keys matter most.
  void PortByte(std::uint8_t byte) override;
  // A full keystroke buffer drops the new keystroke, as the BIOS does.
  void Key(Keystroke keystroke) override;

  bool HasUnreadPortByte() const { return !port_.Empty(); }
  // The port shows each byte until it has been read once, then the next;
  // with nothing new it keeps showing the last.
  std::uint8_t ReadPort();
  bool HasKeystroke() const { return !keystrokes_.Empty(); }
  // The oldest keystroke. The port then drops the bytes before that key's
  // make code: the line input does not read the port, so they are stale. The
  // make code and everything after it stay queued for the key reader.
  std::optional<Keystroke> TakeKeystroke();
  // Drops every queued port byte but the newest, which the port then shows.
  void SettlePort();

 private:
  BoundedQueue<std::uint8_t, kPortCapacity> port_;
  std::uint8_t shown_ = 0;
  std::uint64_t portPushed_ = 0;  // port bytes ever queued
  std::uint64_t portTaken_ = 0;   // port bytes ever read or dropped
  BoundedQueue<Keystroke, kKeystrokeCapacity> keystrokes_;
  BoundedQueue<std::uint64_t, kKeystrokeCapacity> keystrokeAt_;  // portPushed_ after its make code
};

}  // namespace astrion
