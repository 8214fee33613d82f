// Reads the terminal's answers to the questions whether it speaks the kitty
// keyboard protocol, `CSI ? u` (its flags), whether it has synchronized
// updates, `CSI ? 2026 $ p` (the mode's state), and what it is, `CSI > q`
// (XTVERSION: `DCS > | name and version ST`), followed by `CSI c` (device
// attributes, which every terminal answers). An answer before the attributes
// means yes. Everything else that arrives meanwhile is typed input and kept
// for the decoder.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace astrion {

class TerminalProbe {
 public:
  static constexpr std::string_view kQuery = "\x1b[?u\x1b[?2026$p\x1b[>q\x1b[c";

  void Feed(std::span<const std::uint8_t> bytes);
  // The attributes answer arrived: nothing more is to be learnt.
  bool Finished() const { return attributesSeen_; }
  bool KittyAnswered() const { return kittySeen_; }
  // The terminal knows mode 2026 and can switch it on.
  bool SynchronizedUpdates() const { return synchronizedSeen_; }
  // The terminal's name and version ("kitty(0.26.5)"); empty without an answer.
  const std::string& Version() const { return version_; }
  // The bytes that were no answer, in order; a sequence still open counts too.
  std::string TakeInput();

 private:
  enum class State { kGround, kEscape, kControlSequence, kDeviceString, kDeviceStringEscape };
  void FeedByte(std::uint8_t byte);

  State state_ = State::kGround;
  std::string sequence_;
  std::string input_;
  bool kittySeen_ = false;
  bool synchronizedSeen_ = false;
  bool attributesSeen_ = false;
  std::string version_;
};

}  // namespace astrion
