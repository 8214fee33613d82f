// A descriptor that a poll loop watches so that another thread can interrupt
// it: to stop a receiver, or to hand it new work.
#pragma once

namespace astrion {

class WakeEvent {
 public:
  WakeEvent();
  ~WakeEvent();
  WakeEvent(const WakeEvent&) = delete;
  WakeEvent& operator=(const WakeEvent&) = delete;

  // Readable from now until Clear().
  void Signal();
  void Clear();
  int Fd() const { return fd_; }

 private:
  int fd_;
};

}  // namespace astrion
