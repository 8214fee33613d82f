// How the benchmark reports: one line per figure, with its goal and verdict.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace astrion::bench {

inline void Report(const std::string& figure, const std::string& measured, const std::string& goal,
                   bool met) {
  std::printf("%-58s %-22s goal %-24s %s\n", figure.c_str(), measured.c_str(), goal.c_str(),
              met ? "ok" : "MISSED");
  std::fflush(stdout);
}

// A figure without a goal of its own, shown for comparison.
inline void Note(const std::string& figure, const std::string& measured) {
  std::printf("%-58s %-22s (no goal)\n", figure.c_str(), measured.c_str());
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
