// The player of a virtual machine, at the host's own keyboard: key events at
// given times (as a terminal or a window delivers them), and a script whose
// steps wait for the program. Each step fires once the program asks the
// keyboard for input and has read everything before it, and not before its
// gap has passed since the previous step, so scripts need no knowledge of how
// long the program's pauses and animations take.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/host/host_input.h"
#include "platform/keyboard.h"
#include "platform/scan_codes.h"
#include "support/virtual_time.h"

namespace astrion::testing {

class VirtualPlayer {
 public:
  explicit VirtualPlayer(VirtualTime& time) : time_(time) {}
  // The keyboard's input, which the player's keys go to.
  void Attach(HostInput& input) { input_ = &input; }

  // ---- Key events at given times ----
  void At(Microseconds at, KeyAction action, KeyboardKey key, std::uint8_t character = 0);
  // A key pressed at `at` and let go `holdMs` later: in a terminal with
  // release events as two events, in a legacy one as a tap at the press.
  void Stroke(Microseconds at, KeyboardKey key, bool releaseEvents, int holdMs = 40);

  // ---- The script ----
  // Press and release, with `holdMs` between them; extended keys (the separate
  // cursor block, right Ctrl/Alt) send their 0xE0 prefix.
  VirtualPlayer& Tap(ScanCode make, bool extended = false, int holdMs = 30);
  VirtualPlayer& Press(ScanCode make, bool extended = false);
  VirtualPlayer& Release(ScanCode make, bool extended = false);
  // Typed text for the line input: one keystroke per CP437 byte (13 is Enter,
  // 8 Backspace), each with its key's press and release where it has one.
  VirtualPlayer& Type(std::string_view cp437);
  // Waits this long before the next step.
  VirtualPlayer& Idle(int milliseconds);
  // Lets the script's next step wait for a condition as well (e.g. a text on
  // the screen), looked at whenever the program asks for input.
  VirtualPlayer& When(std::function<bool()> condition);
  // True when every step has fired and the program read every key.
  bool Finished();
  // The program asked for input this long after the script ran out, or a step
  // waited this long for its condition: the test fails instead of waiting forever.
  void SetPatience(std::chrono::milliseconds patience) { patience_ = patience; }

  // ---- For the keyboard and the session ----
  // What the program is asking the keyboard for.
  enum class Asking { kNothing, kPort, kKeystroke };
  // Marks a call of the keyboard, for its duration.
  class Asked {
   public:
    Asked(VirtualPlayer& player, Asking asking) : player_(player) { player_.asking_ = asking; }
    ~Asked() { player_.asking_ = Asking::kNothing; }
    Asked(const Asked&) = delete;
    Asked& operator=(const Asked&) = delete;

   private:
    VirtualPlayer& player_;
  };
  // While the program asks: fires the next step when it is due; true when it fired.
  bool Act();
  // While the program asks: when the script wants to look again.
  std::optional<Microseconds> NextLook();

 private:
  struct Step {
    int gapMs = 0;
    std::vector<std::pair<KeyAction, KeyboardKey>> keyEvents;
    bool hasKeystroke = false;
    Keystroke keystroke;
    std::function<bool()> condition;
  };

  void AddStep(Step step);
  // Something the program has yet to read (the port, when it asks for it).
  bool Unread();
  void CheckPatience(Microseconds now, const char* what) const;

  VirtualTime& time_;
  HostInput* input_ = nullptr;
  Asking asking_ = Asking::kNothing;
  std::recursive_mutex mutex_;
  std::deque<Step> steps_;
  int pendingGapMs_ = 0;
  std::function<bool()> pendingCondition_;
  Microseconds lastFired_{0};
  std::chrono::milliseconds patience_{std::chrono::minutes(30)};
};

// The host's keyboard with the player at it: each call that asks for input
// gives the player its turn first, as a person at the keyboard who waits
// until the program asks.
class PlayerKeyboard final : public Keyboard {
 public:
  PlayerKeyboard(Keyboard& keyboard, VirtualPlayer& player) : keyboard_(keyboard), player_(player) {}

  std::uint8_t ReadDataPort() override;
  bool KeystrokeWaiting() override { return keyboard_.KeystrokeWaiting(); }
  Keystroke TakeKeystroke() override;
  std::uint8_t ReadFlags() override { return keyboard_.ReadFlags(); }
  void WriteFlags(std::uint8_t flags) override { keyboard_.WriteFlags(flags); }
  void RefreshLights() override { keyboard_.RefreshLights(); }

 private:
  Keyboard& keyboard_;
  VirtualPlayer& player_;
};

}  // namespace astrion::testing
