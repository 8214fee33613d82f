#pragma once

#include <string>

namespace astrion::bench {

struct Options {
  std::string binary;
  std::string dataFile;
};

void MeasureTerminal(const Options& options);
void MeasureLink(const Options& options);

}  // namespace astrion::bench
