/*
 * Carries bytes between the serial transports and the game, with one receive ring for each port.
 * The transport hands incoming bytes to ComInterrupt, which stores them and wakes the clock; the
 * read functions wait on that clock and take from the ring, while writing goes straight to the
 * transport. Ring indexes are changed only under the driver's lock, which is released before
 * waiting, waking or stopping a transport. InstallInt has to open a port before it can be read or
 * written.
 */
#include "link/com_driver.h"

#include <functional>
#include <mutex>

#include "platform/scan_codes.h"
#include "run/key_reader.h"

namespace astrion {

namespace {

// How often a wait for a byte during the set-up looks at the keyboard.
constexpr Microseconds kKeyPollSlice{10'000};

bool ValidPort(int port) { return port >= 1 && port <= kComPortCount; }

// Ports count from 1 and index the array directly, so the number must have been checked before.
ComPort& PortState(Run& run, int port) {
  return run.link.driver.ports[static_cast<std::size_t>(port)];
}

// Every operation that reaches a port's line works with the latest port
// detection; reads take from the ring alone.
ByteTransport* RefreshBase(Run& run, int port) {
  const auto index = static_cast<std::size_t>(port);
  run.link.driver.bases[index] = run.link.ComBases[index] != 0 ? run.platform.serial.Port(port) : nullptr;
  return run.link.driver.bases[index];
}

void RecordError(Run& run, std::uint8_t code, int port) {
  run.link.driver.ComError = code;
  run.link.driver.ComErrorPort = static_cast<std::uint8_t>(port);
}

std::uint16_t NextIndex(std::uint16_t index) {
  return static_cast<std::uint16_t>((index + 1u) % kRxRingSize);
}

// Caller holds the driver's lock.
bool TakeWaiting(ComPort& port, std::uint8_t& byte) {
  // Equal indexes mean an empty ring.
  if (port.RxIn == port.RxOut) return false;
  byte = port.RxBuffer[port.RxOut];
  port.RxOut = NextIndex(port.RxOut);
  return true;
}

// Caller holds the driver's lock.
void DiscardWaiting(ComDriver& driver, int port) {
  // Port 0 stands for all ports. Only RxOut moves, up to where the next byte will be stored.
  for (int p = 1; p <= kComPortCount; ++p) {
    if (port != 0 && p != port) continue;
    ComPort& state = driver.ports[static_cast<std::size_t>(p)];
    state.RxOut = state.RxIn;
  }
}

bool WaitForWaitingByte(Run& run, int port, Microseconds timeout) {
  ComDriver& driver = run.link.driver;
  const ComPort& state = PortState(run, port);
  // The condition takes the lock itself, so the caller must not hold it while waiting.
  const std::function<bool()> waiting = [&driver, &state] {
    std::lock_guard guard(driver.lock);
    return state.RxIn != state.RxOut;
  };
  return run.platform.clock.WaitFor(waiting, timeout);
}

TimedRead TimedTake(Run& run, int port, std::uint8_t& byte, bool flushOnGiveUp,
                    Microseconds bound = kReceiveBound) {
  if (!CheckPort(run, port, PortExpected::kOpen)) return TimedRead::kGaveUp;
  // A deadline already reached gives up without looking in the ring, even if a byte is there.
  if (bound <= Microseconds::zero()) return TimedRead::kOutOfTime;
  // The result is not needed: the take below decides, so a byte that arrives just after the wait
  // ends still counts.
  WaitForWaitingByte(run, port, bound);
  {
    std::lock_guard guard(run.link.driver.lock);
    if (TakeWaiting(PortState(run, port), byte)) return TimedRead::kByte;
    // A wait cut short by the caller's deadline says nothing about the line: no error is recorded
    // and no byte discarded. Only the full bound counts as a receive timeout.
    if (bound < kReceiveBound) return TimedRead::kOutOfTime;
    if (flushOnGiveUp) DiscardWaiting(run.link.driver, 0);
  }
  RecordError(run, com_error::kReceiveTimeout, port);
  return TimedRead::kGaveUp;
}

}  // namespace

bool CheckPort(Run& run, int port, PortExpected expected) {
  // Clears the error of the previous operation; ComErrorPort keeps the port of the last failure.
  run.link.driver.ComError = com_error::kNone;
  // Tested first, because PortState would use a bad number as an index.
  if (!ValidPort(port)) {
    RecordError(run, com_error::kBadPortNumber, port);
  } else if (expected != PortExpected::kEither &&
             PortState(run, port).PortInstalled != (expected == PortExpected::kOpen)) {
    RecordError(run, expected == PortExpected::kOpen ? com_error::kNotOpen : com_error::kAlreadyOpen,
                port);
  }
  return run.link.driver.ComError == com_error::kNone;
}

void ComInit(Run& run) {
  // The handler closes whatever ports are still open at the end. It refers to run, which must
  // still exist then.
  run.platform.end.AddEndProcedure([&run] { ComExitHandler(run); });
  ComDriver& driver = run.link.driver;
  {
    std::lock_guard guard(driver.lock);
    for (ComPort& port : driver.ports) {
      port.RxIn = 0;
      port.RxOut = 0;
      port.PortInstalled = false;
      // Forgets a transport without stopping it, so ComInit belongs before the first InstallInt.
      port.receiving = nullptr;
    }
  }
  driver.ComError = com_error::kNone;
  driver.ComErrorPort = 0;
}

void ComExitHandler(Run& run) {
  for (int port = 1; port <= kComPortCount; ++port) {
    if (PortState(run, port).PortInstalled) RemoveInt(run, port);
  }
}

// Switches no line; its one effect is that of CheckPort, which resets ComError or records a bad
// port number.
void Set_DTR_RTS(Run& run, int port, bool /*on*/) { CheckPort(run, port, PortExpected::kEither); }

void InstallInt(Run& run, int port) {
  if (!CheckPort(run, port, PortExpected::kNotOpen)) return;
  ComPort& state = PortState(run, port);
  ByteTransport* transport = RefreshBase(run, port);
  {
    std::lock_guard guard(run.link.driver.lock);
    // Set before StartReceiving, since ComInterrupt drops bytes for a port that is not open.
    state.PortInstalled = true;
    state.receiving = transport;
  }
  // A port without a transport is open but stays silent, like a dead line.
  if (transport != nullptr) {
    transport->StartReceiving([&run, port](std::uint8_t byte) { ComInterrupt(run, port, byte); });
  }
  Set_DTR_RTS(run, port, true);
}

void RemoveInt(Run& run, int port) {
  if (!CheckPort(run, port, PortExpected::kOpen)) return;
  Set_DTR_RTS(run, port, false);
  ComPort& state = PortState(run, port);
  ByteTransport* transport = nullptr;
  {
    std::lock_guard guard(run.link.driver.lock);
    // Closed first, so a byte that still comes in before StopReceiving is dropped. The transport
    // to stop is the one that was started, whatever a later RefreshBase has found.
    state.PortInstalled = false;
    transport = state.receiving;
    state.receiving = nullptr;
  }
  // Outside the lock: the receiver may be waiting for it with a byte in hand.
  if (transport != nullptr) transport->StopReceiving();
}

void ComInterrupt(Run& run, int port, std::uint8_t byte) {
  if (!ValidPort(port)) return;
  ComPort& state = PortState(run, port);
  {
    std::lock_guard guard(run.link.driver.lock);
    if (!state.PortInstalled) return;
    // One slot always stays free, or a full ring would look like an empty one: with RxIn 5 and
    // RxOut 6 there is no room left.
    const std::uint16_t next = NextIndex(state.RxIn);
    if (next == state.RxOut) return;  // full: the byte is dropped
    state.RxBuffer[state.RxIn] = byte;
    state.RxIn = next;
  }
  // Outside the lock, because the woken reader needs it to look at the ring.
  run.platform.clock.Wake();
}

// sent is both the starting point and the result. If the fourth byte of ten fails, sent is 3, and
// a second call with the same arguments goes on from there.
bool WriteCOMFrom(Run& run, int port, std::span<const std::uint8_t> bytes, std::size_t& sent) {
  if (!CheckPort(run, port, PortExpected::kOpen)) return false;
  ByteTransport* transport = RefreshBase(run, port);
  for (; sent < bytes.size(); ++sent) {
    // Without a transport the first byte fails at once as a transmit timeout; with nothing left to
    // send the call succeeds.
    if (transport == nullptr || !transport->Send(bytes[sent], kSendBound)) {
      RecordError(run, com_error::kTransmitTimeout, port);
      return false;
    }
  }
  return true;
}

bool WriteCOM(Run& run, int port, const ShortString& text) {
  std::size_t sent = 0;
  return WriteCOMFrom(run, port, {text.Data(), text.Length()}, sent);
}

bool TimedReadCOM(Run& run, int port, std::uint8_t& byte) {
  return TimedTake(run, port, byte, false) == TimedRead::kByte;
}

bool TimedReadCOMOrFlush(Run& run, int port, std::uint8_t& byte) {
  return TimedTake(run, port, byte, true) == TimedRead::kByte;
}

TimedRead TimedReadCOMOrFlushBefore(Run& run, int port, std::uint8_t& byte, Microseconds deadline) {
  const Microseconds left = deadline - run.platform.clock.Now();
  // The shorter of the two times applies, so only a wait of full length can end in a flush and an
  // error.
  return TimedTake(run, port, byte, true, left < kReceiveBound ? left : kReceiveBound);
}

// Has no time limit: on a silent port it does not return. A 0 may be a received byte or a port
// that is not open; ComError tells which.
std::uint8_t ReadCOM(Run& run, int port) {
  if (!CheckPort(run, port, PortExpected::kOpen)) return 0;
  std::uint8_t byte = 0;
  // Waits again if the ring was emptied, by a flush for instance, between the wait and the lock.
  for (;;) {
    WaitForWaitingByte(run, port, kWaitForever);
    std::lock_guard guard(run.link.driver.lock);
    if (TakeWaiting(PortState(run, port), byte)) return byte;
  }
}

// False means ESC or a port that is not open; only the latter sets ComError.
bool ReadCOMUnlessEscape(Run& run, int port, std::uint8_t& byte) {
  if (!CheckPort(run, port, PortExpected::kOpen)) return false;
  Clock& clock = run.platform.clock;
  Microseconds& keysDue = run.link.driver.keysDue;
  for (;;) {
    // The keys get their look every slice, also while bytes keep coming: a
    // peer that never pauses must not keep ESC from being heard.
    const Microseconds now = clock.Now();
    // keysDue lives in the driver and outlasts the call, so quick reads in a row share one look:
    // after a look at 50 ms the next is due at 60 ms.
    if (now >= keysDue) {
      keysDue = now + kKeyPollSlice;
      ReadKeyRelease(run, run.flow.KeyCode);
      if (run.flow.KeyCode == scan::kEsc) return false;
    }
    if (WaitForWaitingByte(run, port, keysDue - clock.Now())) {
      std::lock_guard guard(run.link.driver.lock);
      if (TakeWaiting(PortState(run, port), byte)) return true;
    }
  }
}

// Works without CheckPort: ComError stays as it is, and an unknown port number discards nothing.
void FlushCOM(Run& run, int port) {
  std::lock_guard guard(run.link.driver.lock);
  DiscardWaiting(run.link.driver, port);
}

}  // namespace astrion
