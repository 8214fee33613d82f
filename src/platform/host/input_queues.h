// What the keyboard has delivered and the game not yet read: the bytes for
// the keyboard port and the BIOS keystroke buffer, both bounded.
//
// The port is read one byte per poll, and the polling loop may be slow (a
// pass of the two-player game lasts 30 ms), so it queues bytes instead of
// keeping only the last, and spends as few as the key reader needs: a key's
// make code, then a byte at least 128 above it. A 0xE0 prefix is queued only
// where the reader would act on it otherwise than on the byte after it; a
// held key's repeats, and a terminal's autorepeat, are merged while the
// reader has not caught up; bytes of a key released since stand for nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/host/bounded_queue.h"
#include "platform/host/input_sink.h"

namespace astrion {

class InputQueues final : public InputSink {
 public:
  static constexpr std::size_t kPortCapacity = 128;
  // The BIOS buffer's 15 keystrokes, and one more.
  static constexpr std::size_t kKeystrokeCapacity = 16;
  // A legacy terminal's press of the key it reported last, within this gap,
  // is its autorepeat: nobody types one key twice within 45 ms, keyboards
  // repeat every 20 to 40 ms, and what comes closer than 10 ms was typed
  // ahead or pasted.
  static constexpr Microseconds kShortestAutorepeatGap{10'000};
  static constexpr Microseconds kLongestAutorepeatGap{45'000};

  // A full port queue drops the new key event; a full keystroke buffer the
  // new keystroke, as the BIOS does.
  void KeyEvent(KeyAction action, KeyboardKey key, Microseconds at) override;
  void Key(Keystroke keystroke) override;
  // The held keys' repeats not yet read go, and the port shows a byte that
  // reports nothing: the reader then waits for a new make code, as after a
  // release, and a held key's make code left behind reports no later byte.
  void HeldKeysLost() override;

  bool HasUnreadPortByte() const { return !port_.Empty(); }
  // The port shows each byte until it has been read once, then the next;
  // with nothing new it keeps showing the last.
  std::uint8_t ReadPort();
  bool HasKeystroke() const { return !keystrokes_.Empty(); }
  // The oldest keystroke, taken by a poller that reads the port for itself
  // (the key reader empties the buffer so): the port is left alone.
  std::optional<Keystroke> TakeKeystroke();
  // The oldest keystroke, read as text by a flow that does not poll the port
  // (the line input): the port bytes of the keys up to the one that typed it
  // are as stale as after a pause, and go.
  std::optional<Keystroke> TakeTypedKeystroke();

  // Key events so far: the marks of a pause.
  std::uint64_t KeyEvents() const { return keyEvents_; }
  // Drops the keys pressed and released entirely within the key events
  // (from, to], and the repeats in them: on the PC the next poll after a
  // pause finds only the port's latest byte. A key still held keeps its make
  // code queued, and acts on its release as usual.
  void ForgetPause(std::uint64_t from, std::uint64_t to);
  // Takes the keys up to an ESC released after key event `after`, as a wait
  // that ESC gives up takes them; false, with nothing taken, when there is none.
  bool TakeEscapeRelease(std::uint64_t after);

 private:
  struct PortEntry {
    std::uint8_t byte = 0;
    KeyboardKey key;
    KeyAction action = KeyAction::kTap;
    std::uint64_t event = 0;  // the key event that queued it
  };
  struct QueuedKeystroke {
    Keystroke keystroke;
    std::uint64_t event = 0;
  };

  // The byte before a new one: the reader's last, once it read all.
  std::uint8_t Previous() const { return port_.Empty() ? shown_ : port_.Back().byte; }
  void PushCode(std::uint8_t code, KeyboardKey key, KeyAction action);
  bool IsAutorepeat(KeyboardKey key, Microseconds at) const;

  BoundedQueue<PortEntry, kPortCapacity> port_;
  std::uint8_t shown_ = 0;
  BoundedQueue<QueuedKeystroke, kKeystrokeCapacity> keystrokes_;
  std::uint64_t keyEvents_ = 0;
  // A legacy terminal's last tap, to tell its autorepeat.
  std::optional<KeyboardKey> lastTap_;
  Microseconds lastTapAt_{0};
};

}  // namespace astrion
