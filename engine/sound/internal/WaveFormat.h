#pragma once
#include <cstdint>
#include <vector>

#include "../../common/LittleEndian.h"
#include "../../mixer/AudioDevice.h"

namespace Vorn2DEngine {

// The format record of a WAV file: the 16 bytes of its "fmt " chunk, the 16-bit count
// of extra bytes and those bytes (none for PCM).
struct WaveFormat {
  enum : uint16_t { kPcm = 1, kIeeeFloat = 3, kExtensible = 0xFFFE };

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

  // The encoding of the samples: the format tag, or for an extensible record (as many
  // tools write even plain PCM) its sub-format's tag, when the sub-format is one of the
  // GUIDs made from a tag (tag-0000-0010-8000-00AA00389B71: PCM's, the floats' and so
  // on) and its valid bits fit the sample container; 0 for any other extensible record.
  // Its extra bytes are the valid bits, the channel mask and the sub-format's GUID.
  uint16_t SampleEncoding() const {
    if (formatTag != kExtensible) return formatTag;
    static const uint8_t kGuidAfterTag[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                              0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    if (extra.size() < 22 || internal::Load16(extra.data()) > bitsPerSample) return 0;
    for (int i = 0; i < 14; ++i) {
      if (extra[8 + i] != kGuidAfterTag[i]) return 0;
    }
    return internal::Load16(extra.data() + 6);
  }

  // The format as the sound device takes it (which decides whether it can be played).
  platform::SampleFormat ToSampleFormat() const {
    platform::SampleFormat f;
    f.encoding = SampleEncoding();
    f.channels = channels;
    f.rate = samplesPerSecond;
    f.bitsPerSample = bitsPerSample;
    f.blockAlign = blockAlign;
    return f;
  }
};

}  // namespace Vorn2DEngine
