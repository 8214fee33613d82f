// Debian's mosquitto, started and stopped by a test or the benchmark.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace astrion::testing {

class LocalBroker {
 public:
  LocalBroker();  // on a free port of 127.0.0.1
  // In network namespace `netns`, on address:1883.
  LocalBroker(std::string netns, std::string address);
  // Both throw std::runtime_error when the broker does not come up.
  ~LocalBroker();
  LocalBroker(const LocalBroker&) = delete;
  LocalBroker& operator=(const LocalBroker&) = delete;

  void Stop();
  // Again on the same port; true once it takes connections.
  bool Start();
  int Port() const { return port_; }
  std::string Url() const { return "mqtt://" + address_ + ":" + std::to_string(port_); }

 private:
  void Prepare();
  bool Accepting() const;

  std::string netns_;
  std::string address_ = "127.0.0.1";
  std::filesystem::path folder_;
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace astrion::testing
