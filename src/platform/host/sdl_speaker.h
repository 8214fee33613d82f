// The speaker on the host's sound system (SDL audio). Tone changes are stamped
// on the monotonic clock and handed to a synthesizer that the audio device
// reads from its own thread. No sound device, or a muted speaker: silence.
#pragma once

#include <SDL.h>

#include <mutex>
#include <thread>

#include "platform/host/tone_synth.h"
#include "platform/speaker.h"

namespace astrion {

class SdlSpeaker final : public Speaker {
 public:
  static constexpr int kSampleRate = 48'000;

  // A muted speaker never touches the sound system. Otherwise the device is
  // opened in the background, so that start-up never waits for it; tones
  // before it is open are kept and sound when it is.
  explicit SdlSpeaker(bool muted);
  ~SdlSpeaker() override;
  SdlSpeaker(const SdlSpeaker&) = delete;
  SdlSpeaker& operator=(const SdlSpeaker&) = delete;

  void StartTone(std::uint16_t hertz) override;
  void StopTone() override;

  // Waits until the background opening is over; true when a device plays.
  bool WaitUntilOpen();
  // Stops the sound and leaves the sound system; later tones are silent.
  void Close();

 private:
  static Microseconds Now();
  static void FillBuffer(void* self, Uint8* stream, int length);
  void Open();
  void Change(std::uint16_t hertz);

  std::mutex mutex_;  // guards synth_ against the device's thread
  ToneSynth synth_;
  std::thread opener_;
  SDL_AudioDeviceID device_ = 0;
  bool initialised_ = false;
  bool closed_ = false;
};

}  // namespace astrion
