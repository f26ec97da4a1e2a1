#pragma once
#include <cstdint>
#include <vector>

#include "../../platform/AudioDevice.h"

namespace Vorn2DEngine {

// The format record of a WAV file: the 16 bytes of its "fmt " chunk, the 16-bit count
// of extra bytes and those bytes (none for PCM).
struct WaveFormat {
  enum : uint16_t { kPcm = 1 };

  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t samplesPerSecond = 0;
  uint32_t avgBytesPerSecond = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
  uint16_t extraSize = 0;
  std::vector<uint8_t> extra;  // extraSize bytes

  // The length of the record as the file gives it: 18 bytes plus the extra bytes.
  uint32_t RecordSize() const { return 18u + extraSize; }

  // The format as the sound device takes it (which decides whether it can be played).
  platform::SampleFormat ToSampleFormat() const {
    platform::SampleFormat f;
    f.encoding = formatTag;
    f.channels = channels;
    f.rate = samplesPerSecond;
    f.bitsPerSample = bitsPerSample;
    f.blockAlign = blockAlign;
    return f;
  }
};

}  // namespace Vorn2DEngine
