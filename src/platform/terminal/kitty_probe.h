// Reads the terminal's answers to the question whether it speaks the kitty
// keyboard protocol: `CSI ? u` (its flags) followed by `CSI c` (device
// attributes, which every terminal answers). A flags answer before the
// attributes means yes. Everything else that arrives meanwhile is typed input
// and kept for the decoder.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace astrion {

class KittyProbe {
 public:
  static constexpr std::string_view kQuery = "\x1b[?u\x1b[c";

  void Feed(std::span<const std::uint8_t> bytes);
  // The attributes answer arrived: nothing more is to be learnt.
  bool Finished() const { return attributesSeen_; }
  bool KittyAnswered() const { return kittySeen_; }
  // The bytes that were no answer, in order; a sequence still open counts too.
  std::string TakeInput();

 private:
  enum class State { kGround, kEscape, kControlSequence };
  void FeedByte(std::uint8_t byte);

  State state_ = State::kGround;
  std::string sequence_;
  std::string input_;
  bool kittySeen_ = false;
  bool attributesSeen_ = false;
};

}  // namespace astrion
