// The PC speaker as a stream of samples: a square wave whose frequency changes
// at time-stamped moments. Each change is rendered at the sample that matches
// its time stamp plus a fixed latency, so the rhythm of short tones does not
// depend on how large or how regular the audio device's buffers are.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/clock.h"

namespace astrion {

class ToneSynth {
 public:
  // More changes than this within one latency are folded into the oldest.
  static constexpr std::size_t kQueueCapacity = 256;
  static constexpr std::int16_t kAmplitude = 4000;

  // The latency to use with an audio device that asks for `bufferSamples` at a
  // time: at least 40 ms, and enough for a late callback and a prefilled buffer.
  static Microseconds LatencyFor(int bufferSamples, int sampleRate);

  ToneSynth(int sampleRate, Microseconds latency);

  void SetLatency(Microseconds latency);
  // From the moment `at` on, the tone is `hertz`; 0 is silence. Moments before
  // an earlier change count as that change's moment.
  void Change(Microseconds at, std::uint16_t hertz);
  // The next samples of the stream. `now` is when the device asked for them;
  // the first call ties the stream to the clock, and so does any call that
  // finds the two drifted apart by more than half the latency.
  void Render(Microseconds now, std::span<std::int16_t> out);

 private:
  struct ToneChange {
    Microseconds at{0};
    std::uint16_t hertz = 0;
  };

  std::int64_t SampleAt(Microseconds moment) const;
  void Apply(std::uint16_t hertz);
  void PopFront();

  int sampleRate_;
  std::int64_t latencySamples_ = 0;

  std::array<ToneChange, kQueueCapacity> queue_{};
  std::size_t queueFront_ = 0;
  std::size_t queueSize_ = 0;
  Microseconds lastChange_{0};

  bool anchored_ = false;
  Microseconds anchorTime_{0};
  std::int64_t anchorSample_ = 0;
  std::int64_t position_ = 0;

  std::uint32_t phase_ = 0;
  std::uint32_t phaseStep_ = 0;
};

}  // namespace astrion
