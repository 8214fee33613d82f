/*
 * Loops a callback on a thread of its own; destruction sets a flag, then waits for the call in
 * progress.
 */
#include "endless_sender.h"

#include <utility>

namespace astrion::testing {

EndlessSender::EndlessSender(std::function<bool()> sendOnce) {
  thread_ = std::thread([this, sendOnce = std::move(sendOnce)] {
    while (!stop_ && sendOnce()) {
    }
  });
}

EndlessSender::~EndlessSender() {
  stop_ = true;
  thread_.join();
}

}  // namespace astrion::testing
