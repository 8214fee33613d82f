// How the benchmark reports: one line per figure, with its goal and verdict.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace astrion::bench {

// Column widths of a figure's line, in characters on the screen.
inline constexpr std::size_t kFigureWidth = 66;
inline constexpr std::size_t kMeasuredWidth = 33;
inline constexpr std::size_t kGoalWidth = 35;

// `text` and blanks up to `width` characters on the screen: UTF-8 sequences
// (×, µ) count as one character. A longer text is kept whole.
inline std::string Padded(const std::string& text, std::size_t width) {
  std::size_t characters = 0;
  for (const char byte : text) {
    if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++characters;
  }
  return characters >= width ? text + ' ' : text + std::string(width - characters + 1, ' ');
}

// How many figures missed their goal so far, in any section and thread: the
// benchmark's exit status is not 0 when any did.
inline std::atomic<int>& MissedFigures() {
  static std::atomic<int> count{0};
  return count;
}

inline void Report(const std::string& figure, const std::string& measured, const std::string& goal,
                   bool met) {
  if (!met) ++MissedFigures();
  const std::string line = Padded(figure, kFigureWidth) + Padded(measured, kMeasuredWidth) +
                           Padded("goal " + goal, kGoalWidth) + (met ? "ok" : "MISSED");
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// A figure without a goal of its own, shown for comparison.
inline void Note(const std::string& figure, const std::string& measured) {
  const std::string line = Padded(figure, kFigureWidth) + Padded(measured, kMeasuredWidth) + "(no goal)";
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

inline std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The value at fraction q (0..1) of the sorted samples.
inline double Quantile(std::vector<double> samples, double q) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  const auto index = static_cast<std::size_t>(q * static_cast<double>(samples.size() - 1) + 0.5);
  return samples[std::min(index, samples.size() - 1)];
}

inline double Milliseconds(std::chrono::steady_clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

}  // namespace astrion::bench
