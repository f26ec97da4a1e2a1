#pragma once
#include <cstdint>
#include <vector>

#include "../../core/internal/LittleEndian.h"
#include "../../platform/AudioDevice.h"

namespace Vorn2DEngine {

// The format record of a WAV file: the 16 bytes of its "fmt " chunk, the 16-bit count
// of extra bytes and those bytes (none for PCM).
struct WaveFormat {
  enum : uint16_t { kPcm = 1, kExtensible = 0xFFFE };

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

  // An extensible record (as many tools write even plain PCM) whose sub-format is PCM
  // and whose valid bits fit the sample container: its samples are PCM of the
  // container's size. Its extra bytes are the valid bits, the channel mask and the
  // sub-format's GUID 00000001-0000-0010-8000-00AA00389B71.
  bool IsExtensiblePcm() const {
    static const uint8_t kPcmGuid[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                         0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    if (formatTag != kExtensible || extra.size() < 22) return false;
    const unsigned validBits = internal::Load16(extra.data());
    for (int i = 0; i < 16; ++i) {
      if (extra[6 + i] != kPcmGuid[i]) return false;
    }
    return validBits <= bitsPerSample;
  }

  // The format as the sound device takes it (which decides whether it can be played).
  platform::SampleFormat ToSampleFormat() const {
    platform::SampleFormat f;
    f.encoding = IsExtensiblePcm() ? static_cast<unsigned>(platform::SampleFormat::kPcm) : formatTag;
    f.channels = channels;
    f.rate = samplesPerSecond;
    f.bitsPerSample = bitsPerSample;
    f.blockAlign = blockAlign;
    return f;
  }
};

}  // namespace Vorn2DEngine
