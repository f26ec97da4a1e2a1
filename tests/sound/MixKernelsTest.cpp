// The mixer's loops on every path against the plain loops, sample for sample: random
// samples, steps from far below one frame to beyond the window the wide path permutes
// in, runs of every length around the vector widths, and sample memory that ends exactly
// where the last frame read lies (so that a read beyond it shows in the sanitizer
// build). Then whole mixes of many voices of every format through the device.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fixtures/WavWriter.h"
#include "mixer/AudioDevice.h"
#include "mixer/MixKernels.h"
#include "mixer/SoundBuffer.h"
#include "support/SimdPathName.h"

using namespace Vorn2DEngine::platform;
using mixing::Path;

namespace {

class MixKernels : public ::testing::TestWithParam<Path> {
 protected:
  void SetUp() override {
    if (mixing::UsePath(GetParam()) != GetParam()) GTEST_SKIP() << "this processor has no such path";
  }
  void TearDown() override { mixing::UsePath(Path::Avx512); }

 public:
  // The kernel's result on the path under test and on the plain loops, from the same mix.
  template <typename Kernel>
  void ExpectSameAsPlain(Kernel kernel, const std::vector<int32_t>& start, const std::string& what) {
    std::vector<int32_t> plain = start, wide = start;
    mixing::UsePath(Path::Plain);
    kernel(plain.data());
    mixing::UsePath(GetParam());
    kernel(wide.data());
    ASSERT_EQ(plain, wide) << what;
  }
};

std::vector<int16_t> RandomSamples(std::mt19937& rng, size_t n) {
  std::vector<int16_t> v(n);
  for (int16_t& s : v) s = static_cast<int16_t>(rng() % 5 == 0 ? (rng() & 1 ? 32767 : -32768) : rng());
  return v;
}

std::vector<int32_t> RandomMix(std::mt19937& rng, size_t n) {
  std::vector<int32_t> v(n);
  for (int32_t& s : v) s = static_cast<int32_t>(rng() % 200001) - 100000;
  return v;
}

template <int Channels>
void CheckInterpolated(MixKernels& test, std::mt19937& rng, uint64_t step, size_t run) {
  const uint64_t pos = rng() & 0xFFFFFFFFu;  // a fraction into the first frame
  // The memory ends with the last frame read, or a little after it.
  const size_t frames = static_cast<size_t>(((pos + (run > 0 ? (run - 1) * step : 0)) >> 32) + 2) + rng() % 3 * (rng() % 40);
  const std::vector<int16_t> samples = RandomSamples(rng, frames * Channels);
  const auto* base = reinterpret_cast<const uint8_t*>(samples.data());
  test.ExpectSameAsPlain(
      [&](int32_t* m) { mixing::AddInterpolated<Channels>(m, base, pos, step, run, frames); }, RandomMix(rng, 2 * run),
      "channels " + std::to_string(Channels) + " step " + std::to_string(step) + " run " + std::to_string(run));
}

}  // namespace

TEST_P(MixKernels, InterpolationGivesThePlainLoopsSamples) {
  std::mt19937 rng(11);
  const double ratios[] = {100.0 / 48000,   8000.0 / 48000, 11025.0 / 44100, 22050.0 / 48000, 44100.0 / 48000,
                           1.0,             48000.0 / 44100, 1.9,           96000.0 / 48000, 2.01,
                           96000.0 / 22050, 200000.0 / 44100, 200000.0 / 8000};
  for (double ratio : ratios)
    for (size_t run = 0; run <= 70; ++run) {
      const uint64_t step = static_cast<uint64_t>(ratio * 4294967296.0) + rng() % 1000;
      CheckInterpolated<1>(*this, rng, step, run);
      CheckInterpolated<2>(*this, rng, step, run);
    }
}

TEST_P(MixKernels, SameRateFramesAndSaturationGiveThePlainLoopsSamples) {
  std::mt19937 rng(12);
  for (size_t run = 0; run <= 40; ++run) {
    const std::vector<int16_t> mono = RandomSamples(rng, run), stereo = RandomSamples(rng, 2 * run);
    ExpectSameAsPlain([&](int32_t* m) { mixing::AddFrames<1>(m, reinterpret_cast<const uint8_t*>(mono.data()), run); },
                      RandomMix(rng, 2 * run), "mono run " + std::to_string(run));
    ExpectSameAsPlain(
        [&](int32_t* m) { mixing::AddFrames<2>(m, reinterpret_cast<const uint8_t*>(stereo.data()), run); },
        RandomMix(rng, 2 * run), "stereo run " + std::to_string(run));

    // Sums beyond the 16-bit range in both directions.
    const std::vector<int32_t> mix = RandomMix(rng, run);
    std::vector<int16_t> plain(run), wide(run);
    mixing::UsePath(Path::Plain);
    mixing::Saturate(plain.data(), mix.data(), run);
    mixing::UsePath(GetParam());
    mixing::Saturate(wide.data(), mix.data(), run);
    ASSERT_EQ(plain, wide) << "saturating " << run;
  }
}

// 64 looping voices of every format the mixer plays, rendered in the output's periods on
// the path under test and on the plain loops, at two output rates.
TEST_P(MixKernels, WholeMixesGiveThePlainLoopsOutput) {
  struct Kind {
    unsigned channels, rate, bits;
  };
  const Kind kinds[] = {{1, 11025, 8}, {2, 22050, 8},  {1, 22050, 16}, {2, 44100, 16}, {2, 48000, 16},
                        {1, 32000, 16}, {1, 8000, 8}, {2, 96000, 16}, {1, 100, 16},  {2, 200000, 16}};
  constexpr int kKinds = sizeof kinds / sizeof kinds[0];
  for (int outputRate : {48000, 44100}) {
    std::vector<int16_t> outputs[2];
    for (int side = 0; side < 2; ++side) {
      AudioDevice::UseTestDevice(outputRate);
      std::unique_ptr<AudioDevice, bool (*)(AudioDevice*)> device(AudioDevice::Create(), AudioDevice::Release);
      ASSERT_TRUE(device && device->Open(nullptr));
      std::vector<std::unique_ptr<SoundBuffer>> voices;
      for (int i = 0; i < 64; ++i) {
        const Kind& k = kinds[i % kKinds];
        SampleFormat f;
        f.channels = k.channels;
        f.rate = k.rate;
        f.bitsPerSample = k.bits;
        f.blockAlign = k.channels * k.bits / 8;
        // Short and loud, so that voices wrap often and the sum saturates.
        const std::string bytes = vorn_test::SineTone(90.0 + 31.0 * i, k.rate, 700 + 13 * i,
                                                      static_cast<int>(k.channels), static_cast<int>(k.bits), 30000.0);
        voices.emplace_back(device->CreateBuffer(f, static_cast<uint32_t>(bytes.size())));
        ASSERT_NE(voices.back(), nullptr) << k.channels << " channels at " << k.rate;
        SoundBuffer::Region first, second;
        ASSERT_TRUE(voices.back()->Lock(0, voices.back()->Size(), &first, &second));
        std::memcpy(first.data, bytes.data(), first.bytes);
        ASSERT_TRUE(voices.back()->Unlock(first, second));
        ASSERT_TRUE(voices.back()->Play(i % 5 != 0));  // every fifth plays once and stops
      }
      mixing::UsePath(side == 0 ? Path::Plain : GetParam());
      std::vector<int16_t> period(2 * 256);
      for (int n = 0; n < 200; ++n) {
        device->Render(period.data(), 256 - (n % 3) * 37);  // periods of changing sizes
        outputs[side].insert(outputs[side].end(), period.begin(), period.begin() + 2 * (256 - (n % 3) * 37));
      }
      voices.clear();
    }
    AudioDevice::UseRealDevice();
    ASSERT_EQ(outputs[0], outputs[1]) << "output rate " << outputRate;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryPath, MixKernels, ::testing::Values(Path::Sse2, Path::Avx2, Path::Avx512),
                         [](const auto& info) { return vorn_test::TestNameOf(info.param); });
