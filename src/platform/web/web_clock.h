// Time in the page: performance.now(), and waits that give the page its turn
// instead of blocking it.
#pragma once

#include "platform/clock.h"
#include "platform/web/web_session.h"

namespace astrion {

class WebClock final : public Clock {
 public:
  explicit WebClock(WebSession& session);

  Microseconds Now() override;
  void Pause(std::uint32_t milliseconds) override;
  bool WaitFor(const std::function<bool()>& ready, Microseconds timeout) override;
  // One flow only: whatever makes a waiter ready happens between its turns.
  void Wake() override {}

 private:
  WebSession& session_;
  double originMs_;
};

}  // namespace astrion
