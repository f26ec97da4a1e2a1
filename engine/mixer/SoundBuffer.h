#pragma once
// A sound buffer of the sound device (AudioDevice.h): sample memory in its own PCM
// format, played once or looping from a play cursor that moves as the device consumes
// the samples.
#include <cstdint>
#include <memory>
#include <vector>

#include "AudioDevice.h"

namespace Vorn2DEngine::platform {

class SoundBuffer {
 public:
  enum class State { Stopped, Once, Looping };

  // One part of a locked range of sample memory.
  struct Region {
    uint8_t* data = nullptr;
    uint32_t bytes = 0;
  };

  // Stops the buffer and frees it.
  ~SoundBuffer();

  // Step "SoundBuffer.Lock": `bytes` bytes from `offset`, holding the buffer's current
  // samples. A range running past the end wraps to the start: `second` then holds the
  // part from the start (else it is empty). The samples written take effect at Unlock.
  // One lock at a time; false when the range does not fit (offset < size, 0 < bytes <=
  // size) or the buffer is locked already. With `overwrite`, the caller writes the whole
  // range and its current samples are not copied in (the regions then hold bytes of an
  // earlier lock, or zero bytes).
  bool Lock(uint32_t offset, uint32_t bytes, Region* first, Region* second, bool overwrite = false);
  // Step "SoundBuffer.Unlock": hands the locked range back; its samples are heard from
  // now on. False when the regions are not those of the lock.
  bool Unlock(const Region& first, const Region& second);

  // Step "SoundBuffer.Play": plays from the play cursor, once or looping. Playing a
  // buffer that plays already only changes whether it loops.
  bool Play(bool loop);
  // Step "SoundBuffer.Stop": stops; the play cursor stays where it is. A buffer played
  // once that reaches its end stops by itself and its cursor goes back to the start.
  bool Stop();
  // Step "SoundBuffer.GetStatus".
  bool GetStatus(State* state);
  // Step "SoundBuffer.GetPosition": the play cursor in bytes of the buffer's own format,
  // always at the start of a sample frame.
  bool GetPosition(uint32_t* playCursor);

  uint32_t Size() const { return size_; }
  const SampleFormat& Format() const { return format_; }

  SoundBuffer(const SoundBuffer&) = delete;
  SoundBuffer& operator=(const SoundBuffer&) = delete;

 private:
  friend class AudioDevice;
  SoundBuffer(AudioDevice* device, const SampleFormat& format, uint32_t bytes);

  // Adds up to `frames` output frames to `mix` (interleaved stereo); false when the
  // buffer came to its end and stopped. Runs under the device's lock.
  bool MixInto(int32_t* mix, size_t frames, unsigned outputRate);
  // MixInto at the buffer's own rate, and resampled to another.
  template <int Channels>
  bool MixSameRate(int32_t* mix, size_t frames);
  template <int Channels>
  bool MixResampled(int32_t* mix, size_t frames, unsigned outputRate);
  // Works out the step per output frame when the output rate is a new one.
  void SetSteps(unsigned outputRate);
  // A frame at the end of the memory goes back to the start when looping; otherwise the
  // buffer stops, back at its start. False when it stopped.
  bool WrapAtEnd(uint32_t* frame);
  // The samples as the mixer reads them: 16-bit signed.
  const uint8_t* Samples16() const;
  // Keeps the 16-bit copy of 8-bit samples up to date for `bytes` bytes from `offset`.
  void Widen(uint32_t offset, uint32_t bytes);

  AudioDevice* device_;
  SampleFormat format_;
  uint32_t size_;
  uint32_t frames_;  // whole sample frames in the memory
  std::vector<uint8_t> samples_;
  std::vector<int16_t> wide_;  // 8-bit samples as 16-bit ones (none for 16-bit buffers)

  // Read and written by the mixer under the device's lock.
  State state_ = State::Stopped;
  uint32_t frame_ = 0;     // the next frame to be mixed
  uint32_t fraction_ = 0;  // how far past it, in units of 1 / output rate
  // The step per output frame for the output rate last mixed at.
  uint32_t stepRate_ = 0;
  uint32_t whole_ = 0;           // whole source frames
  uint32_t rest_ = 0;            // and the remainder, in units of 1 / output rate
  uint64_t step_ = 0;            // the same in 32.32 fixed point
  uint64_t remainderScale_ = 0;  // 2^32 / output rate

  // The current lock, if any (main thread only).
  bool locked_ = false;
  uint32_t lockOffset_ = 0;
  std::unique_ptr<uint8_t[]> staging_;  // kept between locks up to kKeptStaging bytes
  uint32_t stagingCapacity_ = 0;
  uint32_t stagingBytes_ = 0;
  enum : uint32_t { kKeptStaging = 1u << 20 };
};

}  // namespace Vorn2DEngine::platform
