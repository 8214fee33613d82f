#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/host/sdl_speaker.h"
#include "support/virtual_platform.h"

namespace astrion {
namespace {

using std::chrono::milliseconds;

// SDL's file-writing audio driver stands in for a sound card: the samples the
// device took end up in a file.
class DiskAudio : public ::testing::Test {
 protected:
  DiskAudio() {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
  }
  ~DiskAudio() override {
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
  }

  std::vector<std::int16_t> Samples() const {
    std::ifstream in(file_, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
  }

  testing::TempDir folder_;
  std::string file_ = (folder_ / "speaker.raw").string();
};

std::size_t Sounding(const std::vector<std::int16_t>& samples) {
  std::size_t count = 0;
  for (std::int16_t sample : samples) count += sample != 0 ? 1 : 0;
  return count;
}

TEST_F(DiskAudio, AToneReachesTheDeviceForItsTime) {
  SdlSpeaker speaker(false);
  ASSERT_TRUE(speaker.WaitUntilOpen());
  speaker.StartTone(1000);
  std::this_thread::sleep_for(milliseconds(20));
  speaker.StopTone();
  std::this_thread::sleep_for(milliseconds(150));  // the latency and a few buffers
  speaker.Close();
  const std::size_t sounding = Sounding(Samples());
  // The tone lasts as long as the sleep did, which overshoots a little.
  EXPECT_GE(sounding, 20U * 48U);
  EXPECT_LE(sounding, 25U * 48U);
}

TEST_F(DiskAudio, AMutedSpeakerNeverOpensTheDevice) {
  SdlSpeaker speaker(true);
  EXPECT_FALSE(speaker.WaitUntilOpen());
  speaker.StartTone(1000);
  speaker.StopTone();
  speaker.Close();
  EXPECT_FALSE(std::filesystem::exists(file_));
}

TEST(SdlSpeaker, WithoutASoundDeviceTonesAreSilentAndHarmless) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  {
    SdlSpeaker speaker(false);
    speaker.StartTone(440);  // possibly before the opening failed
    EXPECT_FALSE(speaker.WaitUntilOpen());
    speaker.StartTone(220);
    speaker.StopTone();
  }
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace astrion
