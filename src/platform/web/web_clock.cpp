/*
 * Counts whole microseconds from its own construction and turns each limited wait into a deadline
 * on the page's millisecond clock, which the session waits for.
 */
#include "platform/web/web_clock.h"

#include <cmath>

#include "platform/web/page_bridge.h"

namespace astrion {

WebClock::WebClock(WebSession& session) : session_(session), originMs_(page::NowMs()) {}

Microseconds WebClock::Now() {
  return Microseconds{static_cast<Microseconds::rep>(std::floor((page::NowMs() - originMs_) * 1000.0))};
}

void WebClock::Pause(std::uint32_t milliseconds) {
  session_.WaitUntil([] { return false; }, page::NowMs() + milliseconds);
}

bool WebClock::WaitFor(const std::function<bool()>& ready, Microseconds timeout) {
  std::optional<double> deadline;
  // Without a deadline only `ready` ends the wait; a negative timeout counts as 0.
  if (timeout != kWaitForever) {
    deadline = page::NowMs() + static_cast<double>(std::max(timeout, Microseconds{0}).count()) / 1000.0;
  }
  return session_.WaitUntil(ready, deadline);
}

}  // namespace astrion
