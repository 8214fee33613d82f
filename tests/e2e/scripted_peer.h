// The other machine of a two-player game, played by a test over TCP on
// 127.0.0.1: it listens, the program calls it ("tcp:127.0.0.1:PORT"), and the
// test sends and reads what it likes.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace astrion::e2e {

class ScriptedPeer {
 public:
  ScriptedPeer();
  ~ScriptedPeer();
  ScriptedPeer(const ScriptedPeer&) = delete;
  ScriptedPeer& operator=(const ScriptedPeer&) = delete;

  // The --comN value that makes the program call this peer.
  std::string Device() const;
  // Takes the program's call; false when none came within `bound`.
  bool Accept(std::chrono::milliseconds bound = std::chrono::seconds(10));
  // The server's side of the set-up: role words, names (the program's first,
  // then `name`), ten empty planes each acknowledged.
  bool SetUpAsServer(const std::string& name);
  // False once the program hung up (or the line is full for `bound`).
  bool Send(std::string_view bytes, std::chrono::milliseconds bound = std::chrono::seconds(5));
  bool ReadLine(std::string& line, std::chrono::milliseconds bound = std::chrono::seconds(10));
  // True when the program hung up within `bound`; what it sent meanwhile is read and dropped.
  bool HungUp(std::chrono::milliseconds bound);
  void Close();

 private:
  int listener_ = -1;
  int peer_ = -1;
  int port_ = 0;
};

}  // namespace astrion::e2e
