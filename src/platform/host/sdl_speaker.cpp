#include "platform/host/sdl_speaker.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstring>

namespace astrion {

namespace {

constexpr int kWantedBufferSamples = 512;

// The sound libraries announce a missing device on stderr, which is the
// terminal the game is drawn on: stderr goes nowhere while the device opens.
class QuietStderr {
 public:
  QuietStderr() : saved_(::dup(STDERR_FILENO)) {
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
};

// The threads of the sound system take no asynchronous signals: those belong to
// the main thread, which holds them off while it writes a frame. Threads that
// SDL starts from here inherit this mask.
void BlockAsynchronousSignals() {
  sigset_t set;
  sigfillset(&set);
  for (int synchronous : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP}) {
    sigdelset(&set, synchronous);
  }
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

}  // namespace

SdlSpeaker::SdlSpeaker(bool muted)
    : synth_(kSampleRate, ToneSynth::LatencyFor(kWantedBufferSamples, kSampleRate)) {
  if (muted) {
    closed_ = true;
    return;
  }
  opener_ = std::thread([this] {
    Open();
    // SDL keeps an error text per thread, and this thread is not one of its own.
    SDL_TLSCleanup();
  });
}

SdlSpeaker::~SdlSpeaker() { Close(); }

void SdlSpeaker::StartTone(std::uint16_t hertz) { Change(hertz); }

void SdlSpeaker::StopTone() { Change(0); }

bool SdlSpeaker::WaitUntilOpen() {
  if (opener_.joinable()) opener_.join();
  return device_ != 0;
}

void SdlSpeaker::Close() {
  WaitUntilOpen();
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
  }
  if (device_ != 0) {
    // Returns once the device's thread has left FillBuffer for good.
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
  if (initialised_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_Quit();
    initialised_ = false;
  }
}

Microseconds SdlSpeaker::Now() {
  return std::chrono::duration_cast<Microseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

void SdlSpeaker::FillBuffer(void* self, Uint8* stream, int length) {
  auto& speaker = *static_cast<SdlSpeaker*>(self);
  const Microseconds now = Now();
  std::array<std::int16_t, 1024> chunk{};
  const std::lock_guard lock(speaker.mutex_);
  auto remaining = static_cast<std::size_t>(std::max(length, 0)) / sizeof(std::int16_t);
  while (remaining > 0) {
    const std::size_t count = std::min(remaining, chunk.size());
    speaker.synth_.Render(now, std::span(chunk.data(), count));
    std::memcpy(stream, chunk.data(), count * sizeof(std::int16_t));
    stream += count * sizeof(std::int16_t);
    remaining -= count;
  }
}

void SdlSpeaker::Open() {
  BlockAsynchronousSignals();
  const QuietStderr quiet;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  initialised_ = true;

  SDL_AudioSpec wanted{};
  wanted.freq = kSampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = kWantedBufferSamples;
  wanted.callback = &SdlSpeaker::FillBuffer;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  // SDL converts to the device's own rate and format; only the buffer size
  // may change, and the latency follows it.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (device_ == 0) return;
  {
    const std::lock_guard lock(mutex_);
    synth_.SetLatency(ToneSynth::LatencyFor(obtained.samples, kSampleRate));
  }
  SDL_PauseAudioDevice(device_, 0);
}

void SdlSpeaker::Change(std::uint16_t hertz) {
  const Microseconds now = Now();
  const std::lock_guard lock(mutex_);
  if (!closed_) synth_.Change(now, hertz);
}

}  // namespace astrion
