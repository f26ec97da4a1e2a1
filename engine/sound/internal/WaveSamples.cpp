/*
 * Loads the whole sample data of an open WAV reader into a new sound buffer, turning 24-bit,
 * 32-bit and float samples into 16-bit ones on the way. The format is judged first, and that
 * result sizes the buffer, picks between a direct read and a converting one, and selects the
 * sample conversion. Converted data goes through a small heap piece, so the file's wider samples
 * are never held in memory as a whole.
 */
#include "WaveSamples.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "../../mixer/SoundBuffer.h"
#include "CWaveFile.h"

namespace Vorn2DEngine::internal {
namespace {

inline int16_t Saturate16(int64_t v) {
  return static_cast<int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
}

// Each gives the nearest 16-bit value (integers' halves rounded upwards), saturated.
inline int16_t FromInt24(const uint8_t* p) {
  // The three bytes go into the top of the word so that the shift back down by 8 extends the sign.
  const int32_t v = static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                                         static_cast<uint32_t>(p[2]) << 24) >> 8;
  // Adding half a step before the shift rounds: -384 (-1.5 steps) gives -1, and 0x7FFFFF gives
  // 32768, which only the saturation brings back into range.
  return Saturate16((static_cast<int64_t>(v) + 0x80) >> 8);
}

inline int16_t FromInt32(const uint8_t* p) {
  // Summed in 64 bits, since 0x7FFFFFFF + 0x8000 does not fit in 32.
  return Saturate16((static_cast<int64_t>(static_cast<int32_t>(Load32(p))) + 0x8000) >> 16);
}

// Floats in -1..1, full scale 32,768 (1.0 itself saturates to 32,767); not-a-number is
// silence.
inline int16_t FromFloat32(const uint8_t* p) {
  const uint32_t bits = Load32(p);
  float x;
  std::memcpy(&x, &bits, sizeof x);
  if (std::isnan(x)) return 0;
  const float scaled = x * 32768.0f;
  // Both limits are tested before the conversion, so infinities and values out of range never
  // reach lrintf.
  if (scaled >= 32767.0f) return 32767;
  if (scaled <= -32768.0f) return -32768;
  return static_cast<int16_t>(std::lrintf(scaled));
}

// Sample frames converted at a time.
constexpr uint32_t kPieceFrames = 4096;

// Reads the sample data into `out` (the whole locked buffer) as `samples` says.
bool ReadSamples(const WaveSamples& samples, CWaveFile& wave, uint8_t* out, uint32_t bytes) {
  uint32_t got = 0;
  if (samples.stored == WaveSamples::Stored::AsPlayed) return wave.Read(out, bytes, &got) >= 0;
  const uint32_t frames = bytes / samples.buffer.blockAlign;
  std::unique_ptr<uint8_t[]> piece(new (std::nothrow) uint8_t[kPieceFrames * samples.fileFrameBytes]);
  if (!piece) return false;
  for (uint32_t done = 0; done < frames;) {
    const uint32_t n = frames - done < kPieceFrames ? frames - done : kPieceFrames;
    // A short read fails the load here, as the rest of the piece would hold no samples of the
    // file. 10,000 frames are read as 4096, 4096 and 1808.
    if (wave.Read(piece.get(), n * samples.fileFrameBytes, &got) < 0 || got != n * samples.fileFrameBytes) return false;
    samples.Convert(piece.get(), n, out + static_cast<size_t>(done) * samples.buffer.blockAlign);
    done += n;
  }
  return true;
}

}  // namespace

WaveSamples WaveSamples::For(const WaveFormat& format) {
  WaveSamples s;
  s.buffer = format.ToSampleFormat();
  s.fileFrameBytes = format.blockAlign;
  const uint16_t encoding = format.SampleEncoding();
  const unsigned bits = format.bitsPerSample;
  Stored stored = Stored::AsPlayed;
  if (encoding == WaveFormat::kPcm && bits == 24) stored = Stored::Int24;
  if (encoding == WaveFormat::kPcm && bits == 32) stored = Stored::Int32;
  if (encoding == WaveFormat::kIeeeFloat && bits == 32) stored = Stored::Float32;
  // Frames of whole samples only; the device refuses the rest as they are stored.
  if (stored == Stored::AsPlayed || format.channels == 0 || format.blockAlign != format.channels * bits / 8) return s;
  s.stored = stored;
  s.buffer.encoding = platform::SampleFormat::kPcm;
  s.buffer.bitsPerSample = 16;
  s.buffer.blockAlign = format.channels * 2u;
  return s;
}

uint32_t WaveSamples::BufferBytes(uint32_t dataBytes) const {
  if (stored == Stored::AsPlayed) return dataBytes;
  // Dividing first drops a partial last frame: 1000 bytes of 24-bit stereo are 166 frames, so 664
  // bytes.
  return dataBytes / fileFrameBytes * buffer.blockAlign;
}

void WaveSamples::Convert(const uint8_t* in, uint32_t frames, uint8_t* out) const {
  const uint32_t count = frames * buffer.channels;
  const uint32_t inBytes = fileFrameBytes / buffer.channels;
  for (uint32_t i = 0; i < count; ++i, in += inBytes, out += 2) {
    const int16_t v = stored == Stored::Int24 ? FromInt24(in) : stored == Stored::Int32 ? FromInt32(in) : FromFloat32(in);
    const uint16_t u = static_cast<uint16_t>(v);
    out[0] = static_cast<uint8_t>(u & 0xFF);
    out[1] = static_cast<uint8_t>(u >> 8);
  }
}

platform::SoundBuffer* LoadWaveSamples(platform::AudioDevice* device, CWaveFile& wave) {
  if (!device || !wave.GetFormat()) return nullptr;
  const WaveSamples samples = WaveSamples::For(*wave.GetFormat());
  const uint32_t bytes = samples.BufferBytes(wave.GetDataSize());
  platform::SoundBuffer* buffer = device->CreateBuffer(samples.buffer, bytes);
  if (!buffer) return nullptr;
  platform::SoundBuffer::Region first, second;
  bool loaded = false;
  if (buffer->Lock(0, bytes, &first, &second, true)) {
    const bool read = wave.Rewind() >= 0 && ReadSamples(samples, wave, first.data, first.bytes);
    // Unlock stands first so that it runs even when the read failed.
    loaded = buffer->Unlock(first, second) && read;
  }
  if (loaded) return buffer;
  delete buffer;
  return nullptr;
}

}  // namespace Vorn2DEngine::internal
