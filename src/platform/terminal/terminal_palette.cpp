/*
 * Builds single OSC 4 sequences that carry all 16 entries as number and colour pairs.
 */
#include "platform/terminal/terminal_palette.h"

#include "platform/vga/vga_palette.h"

namespace astrion {

namespace {

void AppendHex(std::uint8_t value, std::string& out) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  out.push_back(kDigits[value >> 4]);
  out.push_back(kDigits[value & 0x0F]);
}

}  // namespace

std::string VgaPaletteBytes() {
  std::string out = "\x1b]4";
  for (std::size_t entry = 0; entry < TerminalProbe::kPaletteEntries; ++entry) {
    // The table swaps the low three bits and bit 3, the bright half, is kept: entry 1 takes CGA
    // colour 4, entry 9 takes 4 + 8 = 12.
    const auto cga = static_cast<std::size_t>(kAnsiOfCga[entry & 7]) + (entry & 8);
    const vga::Rgb& rgb = vga::kPalette[cga];
    out += ";" + std::to_string(entry) + ";rgb:";
    AppendHex(rgb.red, out);
    out.push_back('/');
    AppendHex(rgb.green, out);
    out.push_back('/');
    AppendHex(rgb.blue, out);
  }
  out += "\x1b\\";
  return out;
}

std::string ReportedPaletteBytes(const TerminalProbe& probe) {
  // One missing entry gives an empty string, and the session then leaves the palette alone, since
  // it could not give it back.
  if (!probe.PaletteAnswered()) return {};
  std::string out = "\x1b]4";
  for (std::size_t entry = 0; entry < TerminalProbe::kPaletteEntries; ++entry) {
    out += ";" + std::to_string(entry) + ";";
    out += probe.PaletteEntry(entry);
  }
  out += "\x1b\\";
  return out;
}

}  // namespace astrion
