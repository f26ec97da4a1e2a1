#pragma once
// The sound device the sound fuzz targets play through: the test device at 22,050 Hz,
// opened once for the whole run; nothing pulls from it but the target.
#include "mixer/AudioDevice.h"

namespace vorn_fuzz {

inline Vorn2DEngine::platform::AudioDevice* Device() {
  using Vorn2DEngine::platform::AudioDevice;
  static AudioDevice* device = [] {
    AudioDevice::UseTestDevice(22050);
    AudioDevice* d = AudioDevice::Create();
    d->Open(nullptr);
    return d;
  }();
  return device;
}

}  // namespace vorn_fuzz
