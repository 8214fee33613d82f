// Reading astrion.hit as the tests need it, and the rows of its screen.
#pragma once

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace astrion::e2e {

// The file's lines without their CR LF.
inline std::vector<std::string> FileLines(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  std::vector<std::string> lines;
  const std::string all = content.str();
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find("\r\n", start);
    if (end == std::string::npos) end = all.size();
    lines.push_back(all.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

inline std::vector<int> HallOfFameMoves(const std::filesystem::path& path) {
  const auto lines = FileLines(path);
  std::vector<int> moves;
  for (std::size_t i = 1; i < lines.size() && moves.size() < 20; i += 4) moves.push_back(std::stoi(lines[i]));
  return moves;
}

// Where a result of `moves` goes: below every entry with as many or fewer.
inline int RankOf(const std::vector<int>& moves, int result) {
  int position = 1;
  for (int m : moves) position += m <= result ? 1 : 0;
  return position;
}

inline std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%d.%m.%Y", &local);
  return text;
}

inline std::string RightAligned(int value, int width) {
  std::string text = std::to_string(value);
  return std::string(static_cast<std::size_t>(width) - std::min(text.size(), static_cast<std::size_t>(width)), ' ') +
         text;
}

// Columns 19 to 62 of a row of the hall-of-fame screen (a name of at most 13).
inline std::string HallOfFameRow(int position, const std::string& name, int moves, int progress,
                                 const std::string& date) {
  std::string row = RightAligned(position, 2) + ".   " + name;
  row += std::string(static_cast<std::size_t>(38 - 25) - name.size(), ' ');
  row += RightAligned(moves, 4) + "   " + RightAligned(progress, 3) + " %   " + date;
  return row;
}

}  // namespace astrion::e2e
