// Reads the terminal's answers to the questions whether it speaks the kitty
// keyboard protocol, `CSI ? u` (its flags), whether it has synchronized
// updates, `CSI ? 2026 $ p` (the mode's state), and what it is, `CSI > q`
// (XTVERSION: `DCS > | name and version ST`), followed by `CSI c` (device
// attributes, which every terminal answers). An answer before the attributes
// means yes. Where asked, also the 16 basic colours, `OSC 4 ; n ; ? ST`
// (each answered `OSC 4 ; n ; rgb:r/g/b ST`, or not at all). Everything
// else that arrives meanwhile is typed input and kept for the decoder.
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
  // Sent before kQuery where the basic colours are all that is known.
  static constexpr std::string_view kPaletteQuery =
      "\x1b]4;0;?;1;?;2;?;3;?;4;?;5;?;6;?;7;?;8;?;9;?;10;?;11;?;12;?;13;?;14;?;15;?\x1b\\";
  static constexpr std::size_t kPaletteEntries = 16;
  // "rgb:" and up to four hex digits for each of three colours.
  static constexpr std::size_t kMaxRgbColour = 4 + 3 * 4 + 2;

  void Feed(std::span<const std::uint8_t> bytes);
  // The attributes answer arrived: nothing more is to be learnt.
  bool Finished() const { return attributesSeen_; }
  bool KittyAnswered() const { return kittySeen_; }
  // The terminal knows mode 2026 and can switch it on.
  bool SynchronizedUpdates() const { return synchronizedSeen_; }
  // The terminal's name and version ("kitty(0.26.5)"); empty without an answer.
  const std::string& Version() const { return version_; }
  // All 16 entries of the basic palette were reported.
  bool PaletteAnswered() const;
  // Entry `index`'s colour as reported ("rgb:cdcd/0000/0000"): only the
  // characters of that form, so that it may be sent back as it came.
  std::string_view PaletteEntry(std::size_t index) const { return palette_[index]; }
  // The bytes that were no answer, in order; a sequence still open counts too.
  std::string TakeInput();

 private:
  enum class State {
    kGround,
    kEscape,
    kControlSequence,
    kDeviceString,
    kDeviceStringEscape,
    kOperatingSystem,
    kOperatingSystemEscape
  };
  void FeedByte(std::uint8_t byte);
  // `ESC ] 4 ; n ; colour` without its terminator: true if it is a palette answer.
  bool TakePaletteAnswer(std::string_view sequence);

  State state_ = State::kGround;
  std::string sequence_;
  std::string input_;
  bool kittySeen_ = false;
  bool synchronizedSeen_ = false;
  bool attributesSeen_ = false;
  std::string version_;
  std::array<std::string, kPaletteEntries> palette_;
};

}  // namespace astrion
