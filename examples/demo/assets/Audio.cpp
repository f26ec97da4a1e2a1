// The demo's sounds: short effects as 16-bit mono WAVs and a piece of music encoded as
// Ogg Vorbis, all synthesised here.
#include "Audio.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "../Assets.h"
#include "Painter.h"
#include "fixtures/OggEncoder.h"
#include "fixtures/WavWriter.h"
#include "support/Support.h"

namespace demo_assets {
namespace {

constexpr uint32_t kEffectRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// `seconds` of a mono effect from a function of the time giving -1..1.
std::string Effect(double seconds, const std::function<double(double)>& at) {
  std::vector<int16_t> samples(static_cast<size_t>(seconds * kEffectRate));
  for (size_t i = 0; i < samples.size(); ++i) {
    const double v = std::clamp(at(static_cast<double>(i) / kEffectRate), -1.0, 1.0);
    samples[i] = static_cast<int16_t>(v * 30000);
  }
  vorn_test::WavLayout layout;
  layout.rate = kEffectRate;
  return vorn_test::WavFile(layout, vorn_test::Pcm16(samples));
}

double NoiseAt(double t) { return Noise(static_cast<int>(t * kEffectRate), 0, 77) * 2 - 1; }

}  // namespace

bool WriteSounds(const std::string& dir) {
  const std::string effects[] = {
      // step: a soft thud of low noise
      Effect(0.09, [](double t) { return 0.6 * std::exp(-t * 45) * (NoiseAt(t) * 0.5 + std::sin(2 * kPi * 90 * t)); }),
      // hit: a crack and a falling tone
      Effect(0.25, [](double t) {
        return std::exp(-t * 18) * (0.6 * NoiseAt(t) * std::exp(-t * 30) + 0.5 * std::sin(2 * kPi * (300 - 600 * t) * t));
      }),
      // click: a short high tick
      Effect(0.04, [](double t) { return 0.7 * std::exp(-t * 120) * std::sin(2 * kPi * 2200 * t); }),
      // pickup: three rising notes
      Effect(0.3, [](double t) {
        const double f = t < 0.1 ? 660 : t < 0.2 ? 880 : 1320;
        return 0.5 * std::sin(2 * kPi * f * t) * (1 - std::fmod(t, 0.1) * 5);
      }),
      // fall: a long falling tone
      Effect(0.6, [](double t) { return 0.5 * std::exp(-t * 4) * std::sin(2 * kPi * (400 - 300 * t) * t); }),
  };
  for (int i = 0; i < demo::kSoundCount; ++i)
    if (!vorn_test::WriteFile(dir + "/" + demo::kSoundFiles[i], effects[i])) return false;
  return true;
}

// A calm tune: plucked notes of a four-chord progression over a soft bass, in stereo.
bool WriteMusic(const std::string& dir, double seconds) {
  const int rate = 22050;
  const long frames = static_cast<long>(seconds * rate);
  std::vector<float> out(static_cast<size_t>(frames) * 2, 0.0f);
  const double chords[4][3] = {{261.6, 329.6, 392.0}, {220.0, 261.6, 329.6}, {174.6, 220.0, 261.6}, {196.0, 246.9, 293.7}};
  const double beat = 0.25;
  for (long i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    const int bar = static_cast<int>(t / (beat * 8)) % 4;
    const int step = static_cast<int>(t / beat) % 8;
    const double since = std::fmod(t, beat);
    const double note = chords[bar][(step * 2 + step / 3) % 3] * (step % 4 == 3 ? 2 : 1);
    const double pluck = std::exp(-since * 9) * std::sin(2 * kPi * note * t);
    const double bass = 0.5 * std::sin(2 * kPi * chords[bar][0] / 2 * t) * (0.6 + 0.4 * std::exp(-std::fmod(t, beat * 4) * 2));
    const double fade = std::min({1.0, t * 2, (seconds - t) * 2});
    out[static_cast<size_t>(i) * 2] = static_cast<float>(fade * (0.32 * pluck * 0.8 + 0.2 * bass));
    out[static_cast<size_t>(i) * 2 + 1] = static_cast<float>(fade * (0.32 * pluck * 1.2 + 0.2 * bass));
  }
  const std::string ogg = vorn_test::EncodeOgg(out, 2, rate);
  return !ogg.empty() && vorn_test::WriteFile(dir + "/" + demo::kMusicFile, ogg);
}

}  // namespace demo_assets
