// A peer's thread that keeps sending until it is stopped or the other side
// hangs up: a flood or a trickle that never ends by itself.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace astrion::testing {

class EndlessSender {
 public:
  // Calls `sendOnce` again and again until destroyed or until it returns
  // false; `sendOnce` paces itself.
  explicit EndlessSender(std::function<bool()> sendOnce);
  ~EndlessSender();
  EndlessSender(const EndlessSender&) = delete;
  EndlessSender& operator=(const EndlessSender&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace astrion::testing
