// What a process's threads cost while it waits, from /proc: CPU time (the
// scheduler's own figure, in nanoseconds) and the scheduler's switch counts,
// each switch a wake-up of a thread that slept or a preemption.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

#include "pty_process.h"

namespace astrion::bench {

struct ThreadTotals {
  std::chrono::nanoseconds cpu{0};
  long switches = 0;
};

// Summed over the threads the process has now.
ThreadTotals ReadThreadTotals(pid_t pid);

struct IdleCost {
  double cpuPercent = 0;  // of one core
  double wakeupsPerSecond = 0;
};

// The game's cost over `window`, its output read meanwhile.
IdleCost MeasureIdle(PtyProcess& game, std::chrono::milliseconds window);

// One line each for CPU and wake-ups, beside the goals of an idle wait.
void ReportIdle(const std::string& where, const IdleCost& cost);

}  // namespace astrion::bench
