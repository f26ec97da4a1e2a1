#pragma once
// How the samples of a WAV file go into a sound buffer, which holds 8- or 16-bit PCM:
// 8- and 16-bit PCM as they are stored, 24- and 32-bit integer PCM and 32-bit floats
// converted once, at loading, into 16-bit PCM of the same channels and rate.
#include <cstdint>

#include "../../mixer/AudioDevice.h"
#include "WaveFormat.h"

namespace Vorn2DEngine {
class CWaveFile;
}

namespace Vorn2DEngine::internal {

struct WaveSamples {
  enum class Stored { AsPlayed, Int24, Int32, Float32 };

  // How a file of `format` is loaded. A format that cannot be converted is taken as it
  // is stored, and the sound device then refuses what it cannot play.
  static WaveSamples For(const WaveFormat& format);

  // The bytes of the buffer for `dataBytes` bytes of sample data in the file (whole
  // frames only, when they are converted).
  uint32_t BufferBytes(uint32_t dataBytes) const;
  // Converts `frames` frames of the file's samples into the buffer's format.
  void Convert(const uint8_t* in, uint32_t frames, uint8_t* out) const;

  Stored stored = Stored::AsPlayed;
  platform::SampleFormat buffer;  // the sound buffer's format
  uint32_t fileFrameBytes = 0;    // one frame of the file's samples
};

// A new sound buffer on `device` holding the whole sample data of the open WAV reader,
// converted as WaveSamples says; the reader is rewound first. Null when the sound device
// cannot play the format, or on any failure.
platform::SoundBuffer* LoadWaveSamples(platform::AudioDevice* device, CWaveFile& wave);

}  // namespace Vorn2DEngine::internal
