// A serial device of the host (a UART, a USB adapter, a pty) as the byte
// transport of one COM port. A device that cannot be opened, or that is not a
// terminal, is a dead line: nothing arrives and nothing can be sent.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/host/wake_event.h"
#include "platform/serial_port.h"

namespace astrion {

class SerialDevice final : public ByteTransport {
 public:
  explicit SerialDevice(std::string path);
  ~SerialDevice() override;
  SerialDevice(const SerialDevice&) = delete;
  SerialDevice& operator=(const SerialDevice&) = delete;

  // Opens the device if it is not open yet (again after a failure), sets
  // 9600 8N1 raw without flow control and discards input received so far.
  void Configure() override;
  // `onByte` runs on the receiver thread. StopReceiving joins that thread, so
  // it must not be called from `onByte` nor while holding a lock `onByte` takes.
  void StartReceiving(std::function<void(std::uint8_t)> onByte) override;
  void StopReceiving() override;
  bool Send(std::uint8_t byte, Microseconds timeout) override;

 private:
  // With mutex_ held.
  void OpenIfNeeded();
  bool ApplyLineSettings();

  std::string path_;
  std::mutex mutex_;
  int fd_ = -1;
  // One attempt to open per Configure; a dead line stays cheap to use.
  bool openTried_ = false;
  WakeEvent stop_;
  std::thread receiver_;
};

}  // namespace astrion
