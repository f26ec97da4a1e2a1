#pragma once
// The output of the sound device: the audio service and an output that pulls its
// samples from AudioDevice::Render (on its own thread, or when a test asks). The mixer
// (engine/mixer) is the engine's own; an output backend only moves what it mixed.
//
// Every audio backend library defines Chosen(): the build takes the one that
// VORN_AUDIO_BACKEND names (engine/platform/<name>/). The test device's output
// (engine/platform/test/) is in every build, for AudioDevice::UseTestDevice.
#include <cstdint>

namespace Vorn2DEngine::platform {

class AudioDevice;

namespace audio_output {

struct Output {
  // Takes and gives back the audio service (counted: each start needs one stop).
  bool (*startService)();
  void (*stopService)();
  // Opens the output as 16-bit stereo with a short period and starts pulling from
  // `device`. The id of the open output, 0 on failure; `rate` gets the output's rate
  // (it holds the rate asked for).
  uint32_t (*open)(AudioDevice* device, int* rate);
  // Stops pulling and closes the output; when it returns, Render is no longer running.
  void (*close)(uint32_t id);
};

// The output of the build's audio backend.
const Output& Chosen();
// The test device's output: opens nothing and keeps the rate asked for; the test calls
// AudioDevice::Render, so that positions move exactly as far as it asks.
const Output& Test();

}  // namespace audio_output
}  // namespace Vorn2DEngine::platform
