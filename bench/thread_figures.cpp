/*
 * Samples a process's threads through /proc and turns two samples into idle rates. One sample is
 * taken before and one after the game's output is drained for the window, and their difference is
 * divided by the time that really passed. The rates are then reported against fixed limits.
 */
#include "thread_figures.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "figures.h"

namespace astrion::bench {

namespace {

long StatusNumber(const std::string& status, const std::string& name) {
  // The first match counts: "voluntary_ctxt_switches:" also ends the nonvoluntary line, which the
  // kernel prints after it.
  const auto at = status.find(name + ":");
  if (at == std::string::npos) return 0;
  return std::stol(status.substr(at + name.size() + 1));
}

}  // namespace

ThreadTotals ReadThreadTotals(pid_t pid) {
  ThreadTotals totals;
  std::error_code error;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  // With the error code, a process already gone gives an empty walk and zero totals, not an
  // exception.
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream schedstat(task.path() / "schedstat");
    long long onCpu = 0;
    if (schedstat >> onCpu) totals.cpu += std::chrono::nanoseconds(onCpu);
    std::ifstream statusFile(task.path() / "status");
    std::stringstream status;
    status << statusFile.rdbuf();
    totals.switches += StatusNumber(status.str(), "voluntary_ctxt_switches") +
                       StatusNumber(status.str(), "nonvoluntary_ctxt_switches");
  }
  return totals;
}

IdleCost MeasureIdle(PtyProcess& game, std::chrono::milliseconds window) {
  const ThreadTotals before = ReadThreadTotals(game.Pid());
  const auto start = Clock::now();
  game.Drain(window);
  const ThreadTotals after = ReadThreadTotals(game.Pid());
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  IdleCost cost;
  // Both times are in seconds: 3 ms of CPU over 3 s gives 0.1 %.
  cost.cpuPercent = 100.0 * std::chrono::duration<double>(after.cpu - before.cpu).count() / seconds;
  cost.wakeupsPerSecond = static_cast<double>(after.switches - before.switches) / seconds;
  return cost;
}

void ReportIdle(const std::string& where, const IdleCost& cost) {
  Report("idle CPU: " + where, Format("%.3f %% of a core", cost.cpuPercent), "< 0.05 %", cost.cpuPercent < 0.05);
  Report("idle wake-ups: " + where, Format("%.1f per second", cost.wakeupsPerSecond), "< 10 per second",
         cost.wakeupsPerSecond < 10.0);
}

}  // namespace astrion::bench
