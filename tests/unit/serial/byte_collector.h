// Gathers the bytes a transport's receiver hands over, for a test thread to
// wait on with a bound.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace astrion::testing {

class ByteCollector {
 public:
  std::function<void(std::uint8_t)> Receiver() {
    return [this](std::uint8_t byte) {
      std::lock_guard lock(mutex_);
      bytes_.push_back(byte);
      arrived_.notify_all();
    };
  }

  // The bytes once `count` have come, or what came within `bound`.
  std::vector<std::uint8_t> WaitFor(std::size_t count,
                                    std::chrono::milliseconds bound = std::chrono::seconds(5)) {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, bound, [&] { return bytes_.size() >= count; });
    return bytes_;
  }

  std::vector<std::uint8_t> Bytes() {
    std::lock_guard lock(mutex_);
    return bytes_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace astrion::testing
