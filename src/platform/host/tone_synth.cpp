#include "platform/host/tone_synth.h"

#include <algorithm>
#include <cstdlib>

namespace astrion {

namespace {

constexpr Microseconds kMinimumLatency{40'000};
constexpr std::int64_t kMicrosecondsPerSecond = 1'000'000;
constexpr std::uint32_t kHalfPhase = 0x8000'0000U;

// Spans beyond a day are cut to a day, which keeps the arithmetic in range.
std::int64_t SamplesIn(Microseconds span, int sampleRate) {
  constexpr std::int64_t kDay = 86'400 * kMicrosecondsPerSecond;
  return std::clamp<std::int64_t>(span.count(), -kDay, kDay) * sampleRate / kMicrosecondsPerSecond;
}

}  // namespace

Microseconds ToneSynth::LatencyFor(int bufferSamples, int sampleRate) {
  if (sampleRate <= 0) return kMinimumLatency;
  const Microseconds threeBuffers{std::int64_t{3} * std::max(bufferSamples, 0) *
                                  kMicrosecondsPerSecond / sampleRate};
  return std::max(kMinimumLatency, threeBuffers);
}

ToneSynth::ToneSynth(int sampleRate, Microseconds latency) : sampleRate_(std::max(sampleRate, 1)) {
  SetLatency(latency);
}

void ToneSynth::SetLatency(Microseconds latency) {
  latencySamples_ = SamplesIn(std::max(latency, Microseconds{0}), sampleRate_);
}

void ToneSynth::Change(Microseconds at, std::uint16_t hertz) {
  // The clock starts at 0; so differences of moments stay in range.
  at = std::max({at, lastChange_, Microseconds{0}});
  lastChange_ = at;
  if (queueSize_ == kQueueCapacity) {
    // The device has stalled for a long while: sound the oldest change now
    // rather than lose the newest.
    Apply(queue_[queueFront_].hertz);
    PopFront();
  }
  queue_[(queueFront_ + queueSize_) % kQueueCapacity] = ToneChange{at, hertz};
  ++queueSize_;
}

void ToneSynth::Render(Microseconds now, std::span<std::int16_t> out) {
  now = std::max(now, Microseconds{0});
  const std::int64_t expected = anchored_ ? SampleAt(now) - latencySamples_ : 0;
  if (!anchored_ || std::abs(position_ - expected) > latencySamples_ / 2) {
    anchored_ = true;
    anchorTime_ = now;
    anchorSample_ = position_;
  }

  std::size_t done = 0;
  while (done < out.size()) {
    while (queueSize_ > 0 && SampleAt(queue_[queueFront_].at) <= position_) {
      Apply(queue_[queueFront_].hertz);
      PopFront();
    }
    // Up to the next change, or to the end of the buffer.
    std::size_t count = out.size() - done;
    if (queueSize_ > 0) {
      const std::int64_t untilChange = SampleAt(queue_[queueFront_].at) - position_;
      count = std::min(count, static_cast<std::size_t>(untilChange));
    }
    for (std::size_t i = done; i < done + count; ++i) {
      if (phaseStep_ == 0) {
        out[i] = 0;
        continue;
      }
      out[i] = phase_ < kHalfPhase ? kAmplitude : static_cast<std::int16_t>(-kAmplitude);
      phase_ += phaseStep_;
    }
    done += count;
    position_ += static_cast<std::int64_t>(count);
  }
}

std::int64_t ToneSynth::SampleAt(Microseconds moment) const {
  return anchorSample_ + SamplesIn(moment - anchorTime_, sampleRate_) + latencySamples_;
}

void ToneSynth::Apply(std::uint16_t hertz) {
  // Tones at or above half the sample rate cannot be rendered; they are
  // inaudible to most ears anyway.
  const bool audible = hertz > 0 && 2 * std::int64_t{hertz} < sampleRate_;
  const std::uint32_t step =
      audible ? static_cast<std::uint32_t>((std::uint64_t{hertz} << 32U) /
                                           static_cast<std::uint64_t>(sampleRate_))
              : 0;
  // A tone out of silence starts at the beginning of its wave (sampled at the
  // middle of each sample's span), so that equal clicks sound equal; a change
  // of pitch keeps the wave continuous.
  if (phaseStep_ == 0) phase_ = step / 2;
  phaseStep_ = step;
}

void ToneSynth::PopFront() {
  queueFront_ = (queueFront_ + 1) % kQueueCapacity;
  --queueSize_;
}

}  // namespace astrion
