// The serial port driver: one receive ring per port, filled by the port's
// receiver; bytes are sent one at a time with a bound on each. Every
// operation but FlushCOM checks its port first and records a failure in
// ComError and ComErrorPort (codes in run/link_state.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "link/link.h"
#include "run/run.h"

namespace astrion {

// How long WriteCOM lets the line take one byte, and how long TimedReadCOM
// waits for one: both far above one character time at 9600 baud (1.04 ms)
// and the gaps that common USB adapters leave inside a message.
inline constexpr Microseconds kSendBound{100'000};
inline constexpr Microseconds kReceiveBound{30'000};

enum class PortExpected { kOpen, kNotOpen, kEither };

bool CheckPort(Run& run, int port, PortExpected expected);
void InstallInt(Run& run, int port);
// Changes no line: the port initialisation leaves DTR and RTS as they are.
void Set_DTR_RTS(Run& run, int port, bool on);
bool WriteCOM(Run& run, int port, const ShortString& text);
bool TimedReadCOM(Run& run, int port, std::uint8_t& byte);
// Waits without bound; 0 after a failed port check.
std::uint8_t ReadCOM(Run& run, int port);
// Closes every open port; runs as an end procedure.
void ComExitHandler(Run& run);

// The receiver's routine for one byte that arrived on `port`.
void ComInterrupt(Run& run, int port, std::uint8_t byte);

// WriteCOM from byte `sent` on; `sent` counts the bytes handed to the line,
// so a retry sends only those that are still missing.
bool WriteCOMFrom(Run& run, int port, std::span<const std::uint8_t> bytes, std::size_t& sent);
// TimedReadCOM that, when it gives up, empties every ring in the same step,
// so that no byte arriving in between is lost.
bool TimedReadCOMOrFlush(Run& run, int port, std::uint8_t& byte);
// TimedReadCOMOrFlush that waits no later than `deadline`: a wait cut short
// by the deadline is no give-up, so it leaves the rings and ComError alone.
enum class TimedRead { kByte, kGaveUp, kOutOfTime };
TimedRead TimedReadCOMOrFlushBefore(Run& run, int port, std::uint8_t& byte, Microseconds deadline);
// ReadCOM that also polls the key reader while the ring is empty; false,
// with nothing taken, once ESC has been released.
bool ReadCOMUnlessEscape(Run& run, int port, std::uint8_t& byte);

}  // namespace astrion
