// The WAV formats sound effects load from: 24- and 32-bit integer PCM and 32-bit floats
// (plain or in the extensible record) converted into 16 bits, heard sample for sample;
// rates from 100 to 200,000 Hz heard at their pitch and for their length; and formats
// no sound buffer can hold refused.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "SoundTesting.h"
#include "fixtures/WavWriter.h"

using vorn_test::ExtensibleLayout;
using vorn_test::LayoutOf;
using vorn_test::WavLayout;

namespace {

class WaveFormats : public vorn_test::SoundSystemTest {};  // the device at 44,100 Hz

// At the device's rate each frame heard is a frame of the file.
TEST_F(WaveFormats, WideSamplesAreHeardAsTheNearest16BitValues) {
  const std::string int24 = vorn_test::Pcm24({0x123456, -0x123456, 0x1234C0, 0x7FFFFF, -0x800000, 0x80, -0x81, 0});
  const std::vector<int16_t> int24Heard = {0x1234, -0x1234, 0x1235, 32767, -32768, 1, -1, 0};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* what;
    WavLayout layout;
    std::string samples;
    std::vector<int16_t> heard;  // the file's channels, interleaved
  } cases[] = {
      {"24-bit PCM, stereo", LayoutOf(1, 2, 44100, 24), int24, int24Heard},
      {"32-bit PCM, mono", LayoutOf(1, 1, 44100, 32),
       vorn_test::Pcm32({0x12345678, -0x12345678, 0x1234C000, std::numeric_limits<int32_t>::max(),
                         std::numeric_limits<int32_t>::min(), 0x8000}),
       {0x1234, -0x1234, 0x1235, 32767, -32768, 1}},
      {"32-bit floats, mono", LayoutOf(3, 1, 44100, 32),
       vorn_test::Float32({0.5f, -0.25f, 1.0f, -1.0f, 2.0f, nan, 0.1f, -1e-9f}),
       {16384, -8192, 32767, -32768, 32767, 0, 3277, 0}},
      {"extensible 24-bit PCM, stereo", ExtensibleLayout(2, 44100, 24, 24, 1), int24, int24Heard},
      {"extensible, 20 valid bits of 24", ExtensibleLayout(1, 44100, 24, 20, 1), vorn_test::Pcm24({0x123450, -0x123450}),
       {0x1234, -0x1234}},
      {"extensible, 24 valid bits of 32", ExtensibleLayout(2, 44100, 32, 24, 1),
       vorn_test::Pcm32({0x12345600, -0x12345600}), {0x1234, -0x1234}},
      {"extensible 32-bit floats, stereo", ExtensibleLayout(2, 44100, 32, 32, 3), vorn_test::Float32({0.5f, -0.25f}),
       {16384, -8192}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(vorn_test::WriteFile("wide.wav", vorn_test::WavFile(c.layout, c.samples)));
    ASSERT_TRUE(sound->LoadSound(9, Name("wide.wav")));
    const size_t frames = c.heard.size() / c.layout.channels;
    EXPECT_EQ(sound->sounds[9]->buffer->Size(), c.heard.size() * 2);  // 16 bits, no more
    ASSERT_TRUE(sound->PlaySound(9, false));
    const std::vector<int16_t> heard = Render(frames + 1);
    std::vector<int16_t> expected;
    for (size_t i = 0; i < frames; ++i) {
      expected.push_back(c.heard[i * c.layout.channels]);
      expected.push_back(c.heard[i * c.layout.channels + c.layout.channels - 1]);
    }
    expected.insert(expected.end(), {0, 0});  // then it has ended
    EXPECT_EQ(heard, expected);
    EXPECT_TRUE(sound->DeleteSound(9));
  }
}

// Zero crossings of the left channel in heard[0, to) frames, a measure of pitch.
int Crossings(const std::vector<int16_t>& heard, size_t to) {
  int n = 0;
  for (size_t i = 1; i < to; ++i) n += (heard[2 * (i - 1)] < 0) != (heard[2 * i] < 0);
  return n;
}

// One second of a tone at each rate (among them the 5,564 and 7,418 Hz of old games'
// sounds) lasts one second at the device's rate, at the tone's pitch and level.
TEST_F(WaveFormats, SoundsFrom100To200000HzPlayAtTheirPitchForTheirLength) {
  const struct {
    unsigned rate;
    int bits;  // 0: 32-bit floats
    uint16_t channels;
    double frequency;
  } cases[] = {
      {100, 16, 1, 10.0},      {5564, 8, 1, 440.0},       {7418, 16, 1, 440.0},
      {48000, 24, 2, 440.0},   {192000, 24, 2, 1000.0},   {200000, 0, 1, 1000.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.bits) + " bits");
    const WavLayout layout = LayoutOf(c.bits == 0 ? 3 : 1, c.channels, c.rate, static_cast<uint16_t>(c.bits == 0 ? 32 : c.bits));
    ASSERT_TRUE(vorn_test::WriteFile(
        "tone.wav", vorn_test::WavFile(layout, vorn_test::SineTone(c.frequency, c.rate, c.rate, c.channels, c.bits, 16000))));
    ASSERT_TRUE(sound->LoadSound(3, Name("tone.wav")));
    ASSERT_TRUE(sound->PlaySound(3, false));
    std::vector<TimedEvent> timed;
    const std::vector<int16_t> heard = PlayFrames(44100 + 1470, 735, &timed);
    ASSERT_EQ(timed.size(), 2u);
    EXPECT_EQ(timed[1].event, (vorn_test::Event{22, 3, 0}));
    // SoundStarted was raised by PlaySound, before the first frame: it ends with the
    // second, seen by that frame's update.
    EXPECT_EQ(timed[1].at - (timed[0].at - 735), 44100u);
    EXPECT_NEAR(Crossings(heard, 44100), 2 * c.frequency, 2);
    int peak = 0;
    for (size_t i = 0; i < 44100; ++i) peak = std::max(peak, std::abs(static_cast<int>(heard[2 * i])));
    EXPECT_NEAR(peak, 16000, 16000 * 0.06);
    EXPECT_TRUE(std::all_of(heard.begin() + 2 * 44100, heard.end(), [](int16_t s) { return s == 0; }));
    EXPECT_TRUE(sound->DeleteSound(3));
  }
}

TEST_F(WaveFormats, FormatsNoSoundBufferHoldsAreRefused) {
  WavLayout loose24 = LayoutOf(1, 1, 44100, 24);
  loose24.blockAlign = 4;
  const struct {
    const char* what;
    WavLayout layout;
  } cases[] = {
      {"64-bit floats", LayoutOf(3, 1, 44100, 64)},
      {"24 bits in 4-byte frames", loose24},
      {"three channels of 24 bits", LayoutOf(1, 3, 44100, 24)},
      {"extensible, 25 valid bits of 24", ExtensibleLayout(1, 44100, 24, 25, 1)},
      {"extensible, 17 valid bits of 16", ExtensibleLayout(1, 44100, 16, 17, 1)},
      {"extensible ADPCM", ExtensibleLayout(1, 44100, 16, 16, 2)},
      {"99 Hz", LayoutOf(1, 1, 99, 16)},
      {"24 bits at 200,001 Hz", LayoutOf(1, 1, 200001, 24)},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(vorn_test::WriteFile("refused.wav", vorn_test::WavFile(c.layout, std::string(1200, '\0'))));
    EXPECT_FALSE(sound->LoadSound(4, Name("refused.wav"))) << c.what;
    EXPECT_FALSE(sound->IsValidSound(4)) << c.what;
  }
}

}  // namespace
