// The WAV reader on arbitrary bytes, and what it reads loaded (converted where need be)
// and played through the mixer, as LoadSound does.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "FuzzAudioDevice.h"
#include "FuzzInput.h"
#include "mixer/AudioDevice.h"
#include "mixer/SoundBuffer.h"
#include "sound/internal/CWaveFile.h"
#include "sound/internal/WaveSamples.h"

using namespace Vorn2DEngine;
using vorn_fuzz::Check;
using vorn_fuzz::Device;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CWaveFile wave;
  if (wave.OpenMemory(data, static_cast<uint32_t>(size)) < 0) return 0;
  const WaveFormat* f = wave.GetFormat();
  const uint32_t dataSize = wave.GetDataSize();
  Check(f && dataSize <= size);  // the data must lie inside the file

  std::vector<unsigned char> bytes(dataSize);
  uint32_t got = 0, total = 0;
  // Reads in pieces of changing sizes until the data is used up.
  for (uint32_t piece = 1; total < dataSize; piece = piece * 3 + 1) {
    Check(wave.Read(bytes.data() + total, piece, &got) >= 0 && got != 0);
    total += got;
  }
  unsigned char rest[16];
  Check(wave.Read(rest, sizeof rest, &got) >= 0 && got == 0);
  Check(wave.Rewind() >= 0);

  // Loaded as LoadSound does, converted when the samples are not what buffers hold.
  std::unique_ptr<platform::SoundBuffer> buffer(internal::LoadWaveSamples(Device(), wave));
  if (!buffer) return 0;
  const internal::WaveSamples samples = internal::WaveSamples::For(*f);
  Check(buffer->Size() == samples.BufferBytes(dataSize));
  if (samples.stored == internal::WaveSamples::Stored::AsPlayed) {
    // Stored as played: the buffer holds the file's bytes.
    platform::SoundBuffer::Region first, second;
    Check(buffer->Lock(0, dataSize, &first, &second));
    Check(std::memcmp(first.data, bytes.data(), first.bytes) == 0 && buffer->Unlock(first, second));
  }
  Check(buffer->Play(size % 2 == 0));
  int16_t out[2 * 300];
  Device()->Render(out, 300);
  return 0;
}
