// Keys as a legacy terminal (xterm) sends them.
#pragma once

#include <string_view>

namespace astrion::bench::keys {
inline constexpr std::string_view kF1 = "\x1bOP";
inline constexpr std::string_view kF2 = "\x1bOQ";
inline constexpr std::string_view kF4 = "\x1bOS";
inline constexpr std::string_view kF5 = "\x1b[15~";
inline constexpr std::string_view kF6 = "\x1b[17~";
inline constexpr std::string_view kRight = "\x1b[C";
inline constexpr std::string_view kLeft = "\x1b[D";
inline constexpr std::string_view kDown = "\x1b[B";
inline constexpr std::string_view kTab = "\t";
inline constexpr std::string_view kEnter = "\r";
// A lone ESC is told from a sequence by the pause after it.
inline constexpr std::string_view kEsc = "\x1b";
}  // namespace astrion::bench::keys
