/*
 * Plays a person at the keyboard, by events at fixed times or by a script that waits for the
 * program. Script calls append steps to a queue; Idle and When only set aside a gap and a
 * condition, which the next step takes. PlayerKeyboard marks what the program asks for and calls
 * Act, which delivers at most one due step to the HostInput before the host's keyboard reads.
 * NextLook tells when another try is worthwhile.
 */
#include "support/virtual_player.h"

#include <stdexcept>
#include <string_view>
#include <utility>

namespace astrion::testing {

namespace {

// Make codes of the main block, by lower-case ASCII character (US layout).
constexpr ScanCode ScanCodeOfCharacter(std::uint8_t c) {
  // Keys of a row have consecutive make codes, so a code is the row's first plus the position:
  // 'e', at position 2 of the row starting at 16, gives 18. Capitals count as small letters; a
  // character in no row, such as '!', gives 0.
  constexpr std::string_view kRow1 = "1234567890-=";
  constexpr std::string_view kRow2 = "qwertyuiop[]";
  constexpr std::string_view kRow3 = "asdfghjkl;'`";
  constexpr std::string_view kRow4 = "\\zxcvbnm,./";
  if (c >= 'A' && c <= 'Z') c = static_cast<std::uint8_t>(c - 'A' + 'a');
  if (c == ' ') return scan::kSpace;
  if (c == kEnterCharacter) return scan::kEnter;
  if (c == kBackspaceCharacter) return scan::kBackspace;
  const auto find = [c](std::string_view row, int first) -> ScanCode {
    const auto at = row.find(static_cast<char>(c));
    return at == std::string_view::npos ? 0 : static_cast<ScanCode>(first + static_cast<int>(at));
  };
  if (ScanCode code = find(kRow1, 2)) return code;
  if (ScanCode code = find(kRow2, 16)) return code;
  if (ScanCode code = find(kRow3, 30)) return code;
  return find(kRow4, 43);
}

// A condition not yet true is looked at again this often, as a program that
// polls would.
constexpr Microseconds kLookInterval = std::chrono::milliseconds(1);

}  // namespace

// ---- Key events at given times ----

void VirtualPlayer::At(Microseconds at, KeyAction action, KeyboardKey key, std::uint8_t character) {
  // The pointer is copied now, so Attach has to come before At, not merely before the event's
  // time.
  HostInput* input = input_;
  time_.Schedule(at, [input, at, action, key, character] {
    input->Deliver([&](InputQueues& queues) {
      queues.KeyEvent(action, key, at);
      if (character != 0 && action != KeyAction::kRelease) queues.Key({key.make, character});
    });
  });
}

void VirtualPlayer::Stroke(Microseconds at, KeyboardKey key, bool releaseEvents, int holdMs) {
  if (!releaseEvents) {
    At(at, KeyAction::kTap, key);
    return;
  }
  At(at, KeyAction::kPress, key);
  At(at + std::chrono::milliseconds(holdMs), KeyAction::kRelease, key);
}

// ---- The script ----

void VirtualPlayer::AddStep(Step step) {
  std::lock_guard lock(mutex_);
  step.gapMs += pendingGapMs_;
  step.condition = std::move(pendingCondition_);
  // Both are cleared so that they hold for this step alone; a moved-from std::function is not
  // guaranteed to be empty.
  pendingGapMs_ = 0;
  pendingCondition_ = nullptr;
  steps_.push_back(std::move(step));
}

VirtualPlayer& VirtualPlayer::Press(ScanCode make, bool extended) {
  Step step;
  step.keyEvents.push_back({KeyAction::kPress, KeyboardKey{make, extended}});
  AddStep(std::move(step));
  return *this;
}

VirtualPlayer& VirtualPlayer::Release(ScanCode make, bool extended) {
  Step step;
  step.keyEvents.push_back({KeyAction::kRelease, KeyboardKey{make, extended}});
  AddStep(std::move(step));
  return *this;
}

VirtualPlayer& VirtualPlayer::Tap(ScanCode make, bool extended, int holdMs) {
  Press(make, extended);
  Idle(holdMs);
  Release(make, extended);
  return Idle(20);
}

VirtualPlayer& VirtualPlayer::Type(std::string_view cp437) {
  for (char c : cp437) {
    const auto character = static_cast<std::uint8_t>(c);
    const ScanCode make = ScanCodeOfCharacter(character);
    Step press;
    // A byte without a make code, such as '!', is still typed as a keystroke, but with no key
    // events for the port.
    if (make != 0) press.keyEvents.push_back({KeyAction::kPress, KeyboardKey{make, false}});
    press.hasKeystroke = true;
    press.keystroke = Keystroke{make, character};
    AddStep(std::move(press));
    if (make != 0) {
      Idle(10);
      Release(make);
    }
    Idle(10);
  }
  return *this;
}

VirtualPlayer& VirtualPlayer::Idle(int milliseconds) {
  std::lock_guard lock(mutex_);
  // Gaps add up: after a Tap, which ends with 20 ms, Idle(100) makes the next step wait 120 ms.
  pendingGapMs_ += milliseconds;
  return *this;
}

VirtualPlayer& VirtualPlayer::When(std::function<bool()> condition) {
  std::lock_guard lock(mutex_);
  pendingCondition_ = std::move(condition);
  return *this;
}

bool VirtualPlayer::Finished() {
  std::lock_guard lock(mutex_);
  const bool unread = input_ != nullptr && input_->WithQueues([](InputQueues& queues) {
    return queues.HasKeystroke() || queues.HasUnreadPortByte();
  });
  return steps_.empty() && !unread;
}

// ---- For the keyboard and the session ----

bool VirtualPlayer::Unread() {
  // The line input reads keystrokes only; the port bytes of the keys that
  // typed them go with them.
  const bool port = asking_ == Asking::kPort;
  return input_->WithQueues(
      [port](InputQueues& queues) { return queues.HasKeystroke() || (port && queues.HasUnreadPortByte()); });
}

void VirtualPlayer::CheckPatience(Microseconds now, const char* what) const {
  // Patience counts from the last step fired, or from time 0 before the first. Exactly at the
  // limit nothing is thrown yet.
  if (now - lastFired_ > patience_) throw std::runtime_error(what);
}

bool VirtualPlayer::Act() {
  std::lock_guard lock(mutex_);
  if (asking_ == Asking::kNothing || input_ == nullptr) return false;
  const Microseconds now = time_.Now();
  if (steps_.empty()) {
    CheckPatience(now, "virtual player: the program still waits for keys");
    return false;
  }
  if (Unread()) return false;
  Step& step = steps_.front();
  // The gap runs from the firing of the previous step, not from the reading of its keys: fired at
  // 1000 ms with a gap of 50, the next is due at 1050.
  if (now < lastFired_ + std::chrono::milliseconds(step.gapMs)) return false;
  if (step.condition && !step.condition()) {
    CheckPatience(now, "virtual player: a step's condition never came true");
    return false;
  }
  const Step fired = std::move(step);
  steps_.pop_front();
  lastFired_ = now;
  input_->Deliver([&](InputQueues& queues) {
    for (const auto& [action, key] : fired.keyEvents) queues.KeyEvent(action, key, now);
    if (fired.hasKeystroke) queues.Key(fired.keystroke);
  });
  return true;
}

std::optional<Microseconds> VirtualPlayer::NextLook() {
  std::lock_guard lock(mutex_);
  if (asking_ == Asking::kNothing || input_ == nullptr) return std::nullopt;
  // Just past the patience, to fail there.
  if (steps_.empty()) return lastFired_ + patience_ + Microseconds{1};
  // What waits to be read goes when the program reads it, not by time.
  if (Unread()) return std::nullopt;
  const Microseconds due = lastFired_ + std::chrono::milliseconds(steps_.front().gapMs);
  const Microseconds now = time_.Now();
  // A due time already reached means that the step may be waiting for its condition, so the next
  // look is 1 ms ahead: due at 1050 ms, it returns 1050 when asked at 1000 and 1101 when asked at
  // 1100.
  return due > now ? due : now + kLookInterval;
}

// ---- PlayerKeyboard ----

std::uint8_t PlayerKeyboard::ReadDataPort() {
  // The mark lasts until the read below has returned, so Act and NextLook can still work while the
  // keyboard waits; without a mark both do nothing.
  const VirtualPlayer::Asked asked(player_, VirtualPlayer::Asking::kPort);
  player_.Act();
  return keyboard_.ReadDataPort();
}

Keystroke PlayerKeyboard::TakeKeystroke() {
  const VirtualPlayer::Asked asked(player_, VirtualPlayer::Asking::kKeystroke);
  player_.Act();
  return keyboard_.TakeKeystroke();
}

}  // namespace astrion::testing
