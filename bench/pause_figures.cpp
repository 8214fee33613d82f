// Timing of the front end's pauses on a pseudo-terminal, and of the tone
// synthesizer: where the clicks and the find sweep land in the samples.
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "figures.h"
#include "platform/host/tone_synth.h"
#include "platform/host/host.h"
#include "platform/terminal/terminal_session.h"
#include "terminal_figures.h"

namespace astrion::bench {

namespace {

// ---- Pauses ----

struct PauseCase {
  std::uint32_t milliseconds;
  int repetitions;
};

constexpr std::array<PauseCase, 7> kPauseCases = {{
    {1, 300}, {10, 100}, {20, 60}, {40, 30}, {70, 20}, {100, 20}, {1000, 3},
}};

// A terminal on the master side of a pseudo-terminal: it reads everything the
// front end writes and answers the device-attributes query (and only that, so
// the front end takes it for a terminal without the kitty protocol).
class AnsweringTerminal {
 public:
  AnsweringTerminal() {
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    reader_ = std::thread([this] { Read(); });
  }
  ~AnsweringTerminal() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }
  AnsweringTerminal(const AnsweringTerminal&) = delete;
  AnsweringTerminal& operator=(const AnsweringTerminal&) = delete;

  bool Ready() const { return slave_ >= 0; }
  int Slave() const { return slave_; }

 private:
  void Read() {
    static constexpr std::string_view kAttributesQuery = "\x1b[c";
    static constexpr std::string_view kAttributesAnswer = "\x1b[?62;22c";
    std::string tail;
    char buffer[4096];
    while (!stop_) {
      pollfd readable{master_, POLLIN, 0};
      if (poll(&readable, 1, 20) <= 0) continue;
      const ssize_t got = read(master_, buffer, sizeof buffer);
      if (got <= 0) continue;
      tail.append(buffer, static_cast<std::size_t>(got));
      if (tail.find(kAttributesQuery) != std::string::npos) {
        if (write(master_, kAttributesAnswer.data(), kAttributesAnswer.size()) < 0) return;
        tail.clear();
      }
      // Enough to find a query cut between two reads.
      if (tail.size() > kAttributesQuery.size()) tail.erase(0, tail.size() - kAttributesQuery.size());
    }
  }

  int master_ = -1;
  int slave_ = -1;
  std::atomic<bool> stop_{false};
  std::thread reader_;
};

void MeasureTerminalPauses() {
  AnsweringTerminal terminal;
  if (!terminal.Ready()) {
    Report("Pause(ms) of the terminal front end", "no pseudo-terminal", "within 1 ms", false);
    return;
  }
  VideoMemory screen;
  EndChain end;
  TerminalSession session(screen, end, terminal.Slave(), terminal.Slave());
  Host host(session);
  session.Start();
  Clock& clock = host.GetClock();

  std::uint8_t glyph = 'a';
  for (const PauseCase& pause : kPauseCases) {
    std::vector<double> deviations;
    for (int i = 0; i < pause.repetitions; ++i) {
      // As in the title animation: something new to present before each pause.
      screen.MoveCursor(1 + i % 40, 1);
      screen.WriteChar(glyph);
      glyph = glyph == 'z' ? 'a' : static_cast<std::uint8_t>(glyph + 1);
      const auto start = std::chrono::steady_clock::now();
      clock.Pause(pause.milliseconds);
      const double took = Milliseconds(std::chrono::steady_clock::now() - start);
      deviations.push_back(took - static_cast<double>(pause.milliseconds));
    }
    double worst = 0;
    for (double deviation : deviations) worst = std::max(worst, std::abs(deviation));
    Report("Pause(" + std::to_string(pause.milliseconds) + " ms) x " + std::to_string(pause.repetitions) +
               ", worst deviation",
           Format("%.3f ms", worst) + Format(" (med %+.3f", Quantile(deviations, 0.5)) +
               Format(", p99 %+.3f)", Quantile(deviations, 0.99)),
           "within 1 ms", worst <= 1.0);
  }
  session.Restore();
}

// ---- Tones ----

constexpr int kSampleRate = 48'000;
constexpr std::array<int, 2> kBufferSizes = {512, 4096};
constexpr Microseconds kFirstToneAt{53'219};
constexpr Microseconds kStep{10'000};
constexpr std::uint16_t kClickHertz = 60;
constexpr int kSweepLow = 220;
constexpr int kSweepHigh = 320;
// Audio callbacks come late by up to this much, never early.
constexpr Microseconds kCallbackJitter{2'000};
constexpr std::size_t kSpeakerChunk = 1024;
// How late a pause of the front end may end, a little above what it measures.
constexpr Microseconds kPauseLateness{300};

struct TimedChange {
  Microseconds at;
  std::uint16_t hertz;
};

struct Sounding {
  std::int64_t start;
  std::int64_t length;
};

// Plays the changes through a synthesizer as an audio device with this buffer
// size would ask for samples, and returns the stretches that sound.
std::vector<Sounding> Render(const std::vector<TimedChange>& changes, int bufferSamples) {
  ToneSynth synth(kSampleRate, ToneSynth::LatencyFor(bufferSamples, kSampleRate));
  const Microseconds end = changes.back().at + std::chrono::milliseconds(500);
  std::mt19937 lateness(7);
  std::uniform_int_distribution<std::int64_t> late(0, kCallbackJitter.count());
  std::vector<std::int16_t> samples;
  std::vector<std::int16_t> buffer(static_cast<std::size_t>(bufferSamples));
  std::size_t next = 0;
  for (std::int64_t call = 0;; ++call) {
    const Microseconds due{call * bufferSamples * 1'000'000 / kSampleRate};
    if (due > end) break;
    const Microseconds now = due + Microseconds{late(lateness)};
    // The program's changes up to now reach the synthesizer before the device asks.
    while (next < changes.size() && changes[next].at <= now) {
      synth.Change(changes[next].at, changes[next].hertz);
      ++next;
    }
    // As the speaker fills a device buffer: in chunks, all for the same moment.
    for (std::size_t done = 0; done < buffer.size(); done += kSpeakerChunk) {
      synth.Render(now, std::span(buffer).subspan(done, std::min(kSpeakerChunk, buffer.size() - done)));
    }
    samples.insert(samples.end(), buffer.begin(), buffer.end());
  }

  std::vector<Sounding> soundings;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] == 0) continue;
    const std::size_t start = i;
    while (i < samples.size() && samples[i] != 0) ++i;
    soundings.push_back({static_cast<std::int64_t>(start), static_cast<std::int64_t>(i - start)});
  }
  return soundings;
}

double SamplesToMs(double samples) { return samples * 1000.0 / kSampleRate; }

// The find sweep as the probe plays it: each step starts its tone, waits
// 10 ms and stops it, and the next step starts at once. A real pause runs a
// little late, so with `lateness` each step lasts up to that much longer.
// With `keep` only the steps of that parity sound, so that each shows as a
// stretch of its own.
std::vector<TimedChange> Sweep(Microseconds lateness = Microseconds{0}, int keep = -1) {
  std::vector<int> steps;
  for (int f = kSweepLow; f <= kSweepHigh; ++f) steps.push_back(f);
  for (int f = kSweepHigh; f >= kSweepLow; --f) steps.push_back(f);
  std::mt19937 pauses(11);
  std::uniform_int_distribution<std::int64_t> late(0, lateness.count());
  std::vector<TimedChange> changes;
  Microseconds at = kFirstToneAt;
  for (std::size_t k = 0; k < steps.size(); ++k) {
    const bool sounds = keep < 0 || static_cast<int>(k % 2) == keep;
    changes.push_back({at, static_cast<std::uint16_t>(sounds ? steps[k] : 0)});
    at += kStep + Microseconds{late(pauses)};
    changes.push_back({at, 0});
  }
  return changes;
}

double StampToSamples(Microseconds span) { return static_cast<double>(span.count()) * kSampleRate / 1e6; }

void MeasureTones() {
  const std::size_t sweepSteps = Sweep().size() / 2;
  for (const int bufferSamples : kBufferSizes) {
    const std::string buffer = ", buffer " + std::to_string(bufferSamples);

    const auto click = Render({{kFirstToneAt, kClickHertz}, {kFirstToneAt + kStep, 0}}, bufferSamples);
    const double clickMs = click.size() == 1 ? SamplesToMs(static_cast<double>(click[0].length)) : 0;
    Report("tone: 10 ms click of 60 Hz" + buffer,
           std::to_string(click.size() == 1 ? click[0].length : 0) + " samples = " + Format("%.3f ms", clickMs),
           "10 ms +/- 1 ms", click.size() == 1 && std::abs(clickMs - 10.0) <= 1.0);

    const auto whole = Render(Sweep(), bufferSamples);
    const double wholeMs = whole.size() == 1 ? SamplesToMs(static_cast<double>(whole[0].length)) : 0;
    const double wholeGoal = static_cast<double>(sweepSteps) * 10.0;
    Report("tone: sweep of " + std::to_string(sweepSteps) + " steps, whole" + buffer,
           Format("%.3f ms", wholeMs), Format("%.0f ms +/- 1 ms", wholeGoal),
           whole.size() == 1 && std::abs(wholeMs - wholeGoal) <= 1.0);

    // Every step alone, with the stamps of pauses that ran late: its length
    // against its stamps, and its start against the first step's.
    const auto stamps = Sweep(kPauseLateness);
    std::vector<Sounding> steps(sweepSteps, Sounding{0, 0});
    bool complete = true;
    for (int parity = 0; parity < 2; ++parity) {
      const auto rendered = Render(Sweep(kPauseLateness, parity), bufferSamples);
      complete = complete && rendered.size() == (sweepSteps + 1 - static_cast<std::size_t>(parity)) / 2;
      for (std::size_t i = 0; i < rendered.size() && 2 * i + static_cast<std::size_t>(parity) < steps.size(); ++i) {
        steps[2 * i + static_cast<std::size_t>(parity)] = rendered[i];
      }
    }
    double worstLength = 0;
    double worstStart = 0;
    for (std::size_t k = 0; k < steps.size(); ++k) {
      const Microseconds startStamp = stamps[2 * k].at;
      const double length = StampToSamples(stamps[2 * k + 1].at - startStamp);
      worstLength = std::max(worstLength, std::abs(static_cast<double>(steps[k].length) - length));
      const double expected = static_cast<double>(steps[0].start) + StampToSamples(startStamp - stamps[0].at);
      worstStart = std::max(worstStart, std::abs(static_cast<double>(steps[k].start) - expected));
    }
    Report("tone: sweep steps (late stamps)" + buffer + ", length error",
           complete ? Format("%.3f ms", SamplesToMs(worstLength)) : "steps missing", "within 1 ms",
           complete && SamplesToMs(worstLength) <= 1.0);
    Report("tone: sweep steps (late stamps)" + buffer + ", start error",
           complete ? Format("%.3f ms", SamplesToMs(worstStart)) : "steps missing", "within 1 ms",
           complete && SamplesToMs(worstStart) <= 1.0);
  }
}

}  // namespace

void MeasurePauses() {
  MeasureTerminalPauses();
  MeasureTones();
}

}  // namespace astrion::bench
