#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/host/tone_synth.h"

namespace astrion {
namespace {

constexpr int kRate = 48'000;
constexpr std::int64_t kSamplesPerMs = kRate / 1000;

using std::chrono::milliseconds;

struct TimedChange {
  Microseconds at;
  std::uint16_t hertz;
};

// An audio device that asks for `bufferSamples` at a time, its callbacks
// arriving late by a repeating pattern of up to a quarter buffer, and that
// optionally stops asking for a while (a stall) before it goes on.
struct Device {
  int bufferSamples = 512;
  Microseconds stallAt{Microseconds::max()};
  Microseconds stallFor{0};

  // Plays `changes` (in time order) through a synth for `length` and returns
  // everything it rendered, and the latency it used.
  std::vector<std::int16_t> Play(const std::vector<TimedChange>& changes, Microseconds length,
                                 Microseconds* latencyUsed = nullptr) const {
    const Microseconds latency = ToneSynth::LatencyFor(bufferSamples, kRate);
    if (latencyUsed != nullptr) *latencyUsed = latency;
    ToneSynth synth(kRate, latency);
    std::vector<std::int16_t> out;
    std::size_t next = 0;
    for (std::int64_t call = 0;; ++call) {
      const std::int64_t due = call * bufferSamples * 1'000'000 / kRate;
      const std::int64_t late = (call % 4) * bufferSamples * 1'000'000 / kRate / 16;
      Microseconds now{due + late};
      if (now >= stallAt) now += stallFor;
      if (now > length) break;
      while (next < changes.size() && changes[next].at <= now) {
        synth.Change(changes[next].at, changes[next].hertz);
        ++next;
      }
      std::vector<std::int16_t> buffer(static_cast<std::size_t>(bufferSamples));
      synth.Render(now, buffer);
      out.insert(out.end(), buffer.begin(), buffer.end());
    }
    return out;
  }
};

// Where each run of sound begins and how long it is.
struct Run {
  std::size_t start;
  std::size_t length;
};

std::vector<Run> SoundRuns(const std::vector<std::int16_t>& samples) {
  std::vector<Run> runs;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] == 0) continue;
    if (runs.empty() || runs.back().start + runs.back().length != i) runs.push_back({i, 0});
    ++runs.back().length;
  }
  return runs;
}

std::int64_t Samples(Microseconds span) { return span.count() * kRate / 1'000'000; }

TEST(ToneSynth, ATenMillisecondClickFillsExactlyItsSamplesWhateverTheBufferSize) {
  const std::vector<TimedChange> click = {{milliseconds(100), 60}, {milliseconds(110), 0}};
  for (int bufferSamples : {64, 441, 1024, 4096}) {
    SCOPED_TRACE(bufferSamples);
    Microseconds latency{};
    const auto samples = Device{bufferSamples}.Play(click, milliseconds(400), &latency);
    const auto runs = SoundRuns(samples);
    ASSERT_EQ(runs.size(), 1U);
    EXPECT_EQ(runs[0].length, static_cast<std::size_t>(10 * kSamplesPerMs));
    EXPECT_EQ(static_cast<std::int64_t>(runs[0].start), Samples(milliseconds(100) + latency));
  }
}

TEST(ToneSynth, TheSweepKeepsItsRhythmAcrossBufferSizes) {
  // 202 tones of 10 ms, each stopped and the next started at the same moment.
  std::vector<TimedChange> sweep;
  Microseconds at = milliseconds(50);
  auto tone = [&](std::uint16_t hertz) {
    sweep.push_back({at, hertz});
    at += milliseconds(10);
    sweep.push_back({at, 0});
  };
  for (std::uint16_t f = 220; f <= 320; ++f) tone(f);
  for (std::uint16_t f = 320; f >= 220; --f) tone(f);
  sweep.push_back({at + milliseconds(30), 1000});  // a marker 30 ms after the sweep
  sweep.push_back({at + milliseconds(40), 0});

  std::vector<std::int16_t> reference;
  for (int bufferSamples : {128, 1024, 2048}) {
    SCOPED_TRACE(bufferSamples);
    const auto samples = Device{bufferSamples}.Play(sweep, at + milliseconds(300));
    const auto runs = SoundRuns(samples);
    ASSERT_EQ(runs.size(), 2U);
    EXPECT_EQ(runs[0].length, static_cast<std::size_t>(202 * 10 * kSamplesPerMs));
    EXPECT_EQ(runs[1].start - (runs[0].start + runs[0].length),
              static_cast<std::size_t>(30 * kSamplesPerMs));
    EXPECT_EQ(runs[1].length, static_cast<std::size_t>(10 * kSamplesPerMs));
    // The waves themselves, from the sweep's start on, are the same samples.
    const std::vector<std::int16_t> sound(samples.begin() + static_cast<std::ptrdiff_t>(runs[0].start),
                                          samples.begin() + static_cast<std::ptrdiff_t>(
                                                                runs[1].start + runs[1].length));
    if (reference.empty()) {
      reference = sound;
    } else {
      EXPECT_TRUE(sound == reference);
    }
  }
}

TEST(ToneSynth, TheFrequencyGivesThePeriod) {
  for (int hertz : {55, 220, 440, 1000, 3000, 12000}) {
    SCOPED_TRACE(hertz);
    const auto samples =
        Device{}.Play({{milliseconds(0), static_cast<std::uint16_t>(hertz)}, {milliseconds(1000), 0}}, milliseconds(1100));
    const auto runs = SoundRuns(samples);
    ASSERT_EQ(runs.size(), 1U);
    // Rising edges within the second of sound, and the length of each half wave.
    int risingEdges = 0;
    const double halfWave = kRate / (2.0 * hertz);
    std::size_t edge = runs[0].start;
    for (std::size_t i = runs[0].start + 1; i < runs[0].start + runs[0].length; ++i) {
      if ((samples[i] > 0) == (samples[i - 1] > 0)) continue;
      if (samples[i] > 0) ++risingEdges;
      EXPECT_NEAR(static_cast<double>(i - edge), halfWave, 1.0) << "at sample " << i;
      edge = i;
    }
    EXPECT_NEAR(risingEdges, hertz, 1);
    EXPECT_EQ(*std::max_element(samples.begin(), samples.end()), ToneSynth::kAmplitude);
    EXPECT_EQ(*std::min_element(samples.begin(), samples.end()), -ToneSynth::kAmplitude);
  }
}

TEST(ToneSynth, SilenceIsSilence) {
  const std::vector<std::vector<TimedChange>> silentScripts = {
      {},
      {{milliseconds(5), 0}},
      {{milliseconds(5), 0}, {milliseconds(6), 0}},
      {{milliseconds(5), 24000}, {milliseconds(50), 65535}},  // at or above half the rate
      {{milliseconds(5), 440}, {milliseconds(5), 0}},         // stopped at once
  };
  for (std::size_t i = 0; i < silentScripts.size(); ++i) {
    SCOPED_TRACE(i);
    const auto samples = Device{}.Play(silentScripts[i], milliseconds(200));
    ASSERT_FALSE(samples.empty());
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](std::int16_t s) { return s == 0; }));
  }
}

TEST(ToneSynth, AStalledDeviceLosesNoRhythmOnceItResumes) {
  // The device stops asking for 500 ms (a suspended sound server); the click
  // after that still lasts exactly 10 ms.
  Device device{512, milliseconds(100), milliseconds(500)};
  const auto samples =
      device.Play({{milliseconds(700), 60}, {milliseconds(710), 0}}, milliseconds(1000));
  const auto runs = SoundRuns(samples);
  ASSERT_EQ(runs.size(), 1U);
  EXPECT_EQ(runs[0].length, static_cast<std::size_t>(10 * kSamplesPerMs));
}

TEST(ToneSynth, ChangesBeyondTheQueueFoldIntoTheOldestAndTheLastOneHolds) {
  ToneSynth synth(kRate, milliseconds(40));
  for (int i = 0; i <= 3 * static_cast<int>(ToneSynth::kQueueCapacity); ++i) {  // ends silent
    synth.Change(Microseconds{i}, static_cast<std::uint16_t>(i % 2 == 0 ? 0 : 300 + i));
  }
  synth.Change(Microseconds{5000}, 1000);
  std::vector<std::int16_t> samples(static_cast<std::size_t>(kRate / 10));
  synth.Render(Microseconds{0}, samples);
  // From 40 ms + 5 ms on, the 1000 Hz tone: 24 samples per half wave.
  const std::size_t onset = static_cast<std::size_t>(45 * kSamplesPerMs);
  for (std::size_t i = onset; i < onset + 24; ++i) EXPECT_EQ(samples[i], ToneSynth::kAmplitude) << i;
  for (std::size_t i = onset + 24; i < onset + 48; ++i) EXPECT_EQ(samples[i], -ToneSynth::kAmplitude) << i;
}

TEST(ToneSynth, LatencyCoversThreeBuffersAndIsNeverBelowFortyMilliseconds) {
  EXPECT_EQ(ToneSynth::LatencyFor(256, kRate), milliseconds(40));
  EXPECT_EQ(ToneSynth::LatencyFor(4096, kRate), Microseconds{256'000});
  EXPECT_EQ(ToneSynth::LatencyFor(0, 0), milliseconds(40));
}

}  // namespace
}  // namespace astrion
