// The real SDL output, with SDL's disk driver writing what the device played to a file:
// a sound effect's tone and then the music's tone are found at the times they were
// played. Real time on the audio thread: the bounds are generous.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "SoundTesting.h"
#include "fixtures/OggEncoder.h"
#include "fixtures/WavWriter.h"

using Clock = std::chrono::steady_clock;

namespace {

// The power of one frequency in a stretch of samples (Goertzel), per sample.
double PowerAt(const std::vector<double>& x, size_t from, size_t count, double frequency, int rate) {
  const double w = 6.283185307179586 * frequency / rate;
  const double c = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (size_t i = from; i < from + count && i < x.size(); ++i) {
    const double s0 = x[i] + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return (s1 * s1 + s2 * s2 - c * s1 * s2) / static_cast<double>(count * count);
}

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

TEST(SoundEndToEnd, DiskDriverRecordsTheEffectAndTheMusicWhenPlayed) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "played.raw", 1);
  Vorn2DEngine::platform::AudioDevice::UseRealDevice();
  vorn_test::WavLayout layout;  // 16-bit mono 22,050 Hz
  ASSERT_TRUE(vorn_test::WriteFile("beep.wav", vorn_test::WavFile(layout, vorn_test::SineTone(1000, 22050, 6615, 1, 16, 12000))));
  ASSERT_TRUE(vorn_test::WriteFile(
      "tune.ogg", vorn_test::EncodeOgg(vorn_test::SineSamples(440, 44100, 44100, 2, 0.5f), 2, 44100)));

  Vorn2DEngine::CRoot* root = Vorn2DEngine::CreateRoot();
  ASSERT_TRUE(root->Init("e2e.log", 320, 240, 32));
  const Clock::time_point opened = Clock::now();
  root->eventCallback = vorn_test::RecordEvent;
  vorn_test::RecordedEvents().clear();
  Vorn2DEngine::CSoundSystem* sound = root->GetSoundSystem();
  ASSERT_NE(sound->directSound, nullptr);
  const int rate = sound->directSound->Rate();
  char beep[260] = "beep.wav", tune[260] = "tune.ogg";
  ASSERT_TRUE(sound->LoadSound(0, beep));
  ASSERT_TRUE(sound->LoadMusic(0, tune));

  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const Clock::time_point beepAt = Clock::now();
  ASSERT_TRUE(sound->PlaySound(0, false));
  Clock::time_point tuneAt{};
  bool finished = false;
  while (!finished && Seconds(beepAt, Clock::now()) < 10) {
    if (tuneAt == Clock::time_point{} && Seconds(beepAt, Clock::now()) >= 0.5) {
      tuneAt = Clock::now();
      ASSERT_TRUE(sound->PlayMusic(0, false));
    }
    sound->Update();
    for (const vorn_test::Event& e : vorn_test::RecordedEvents()) finished = finished || e.type == 32;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  root->Shutdown();  // closes the output: the file is complete
  delete root;
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_TRUE(finished);
  EXPECT_EQ(vorn_test::RecordedEvents(),
            (std::vector<vorn_test::Event>{{21, 0, 0}, {22, 0, 0}, {31, 0, 0}, {32, 0, 0}}));

  const std::string raw = vorn_test::ReadFile("played.raw");
  std::vector<double> left(raw.size() / 4);
  for (size_t i = 0; i < left.size(); ++i) {
    int16_t v;
    std::memcpy(&v, raw.data() + 4 * i, 2);
    left[i] = v;
  }
  auto firstLoud = [&](size_t from) {
    for (size_t i = from; i < left.size(); ++i) {
      if (std::fabs(left[i]) > 2000) return i;
    }
    return left.size();
  };
  const size_t beepStart = firstLoud(0);
  ASSERT_LT(beepStart, left.size());
  const size_t beepFrames = static_cast<size_t>(0.3 * rate);
  const size_t tuneStart = firstLoud(beepStart + beepFrames + rate / 100);
  ASSERT_LT(tuneStart, left.size());

  // When: the device plays within a few periods of the call. SDL's disk driver keeps
  // time by sleeping, so on a loaded machine it falls behind the wall clock by some
  // periods; the bounds allow for that and still catch a sound played a second late.
  EXPECT_NEAR(static_cast<double>(beepStart) / rate, Seconds(opened, beepAt), 0.3);
  EXPECT_NEAR(static_cast<double>(tuneStart - beepStart) / rate, Seconds(beepAt, tuneAt), 0.25);
  // What: each tone in its place, the music heard for its whole second.
  const size_t window = static_cast<size_t>(rate / 5);
  EXPECT_GT(PowerAt(left, beepStart + rate / 20, window, 1000, rate),
            100 * PowerAt(left, beepStart + rate / 20, window, 440, rate));
  EXPECT_GT(PowerAt(left, tuneStart + rate / 2, window, 440, rate),
            100 * PowerAt(left, tuneStart + rate / 2, window, 1000, rate));
  size_t tuneEnd = tuneStart;
  for (size_t i = tuneStart; i < left.size(); ++i) {
    if (std::fabs(left[i]) > 2000) tuneEnd = i;
  }
  EXPECT_NEAR(static_cast<double>(tuneEnd - tuneStart) / rate, 1.0, 0.01);
}

}  // namespace
