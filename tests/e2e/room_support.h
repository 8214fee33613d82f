// What the room tests share: the program's arguments for a room, and the
// server's hidden layout read from what the broker carried, opened with the
// room's code as the players can, so that a test probes where it knows a
// ship or an empty cell to be.
#pragma once

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "broker_listener.h"
#include "cube_search.h"

namespace astrion::e2e {

inline std::vector<std::string> RoomArguments(const std::string& code, const std::string& brokerUrl) {
  return {"--mute", "--com1", "room:" + code, "--broker", brokerUrl};
}

// The server's streams, opened with the code: those that begin with its
// role, each under the keys of its direction.
using KeyedStream = std::pair<std::pair<std::string, std::string>, std::string>;
inline std::vector<KeyedStream> KeyedServerStreams(const std::vector<Carried>& carried, const std::string& code,
                                                   RoomStreams* all = nullptr) {
  RoomStreams opened = OpenRoomStreams(carried, code);
  std::vector<KeyedStream> found;
  for (const auto& [key, bytes] : opened.streams) {
    std::string text(bytes.begin(), bytes.end());
    if (text.starts_with("server\n")) found.emplace_back(key, std::move(text));
  }
  if (all != nullptr) *all = std::move(opened);
  return found;
}

inline std::vector<std::string> ServerStreams(const std::vector<Carried>& carried, const std::string& code,
                                              RoomStreams* all = nullptr) {
  std::vector<std::string> found;
  for (auto& [key, text] : KeyedServerStreams(carried, code, all)) found.push_back(std::move(text));
  return found;
}

inline std::string ServerStream(BrokerListener& listener, const std::string& code, RoomStreams* all = nullptr) {
  const auto found = ServerStreams(listener.Messages(), code, all);
  return found.empty() ? std::string() : found.front();
}

// The ten plane lines of the server's layout in its stream: 100 bytes each,
// 0 or 1, cell x + 10 y.
inline std::vector<std::string> PlaneLines(const std::string& fromServer) {
  std::vector<std::string> planes;
  std::stringstream lines(fromServer);
  for (std::string line; planes.size() < 10 && std::getline(lines, line);) {
    if (line.size() == 100 && line.find_first_not_of(std::string("\0\1", 2)) == std::string::npos) planes.push_back(line);
  }
  return planes;
}

// The cells with a ship (`ships`) or without one.
inline std::vector<CellAt> CellsIn(const std::vector<std::string>& planes, bool ships) {
  std::vector<CellAt> cells;
  for (int z = 0; z < static_cast<int>(planes.size()); ++z) {
    for (int k = 0; k < 100; ++k) {
      if ((planes[static_cast<std::size_t>(z)][static_cast<std::size_t>(k)] == 1) == ships) cells.push_back({k % 10, k / 10, z});
    }
  }
  return cells;
}

}  // namespace astrion::e2e
