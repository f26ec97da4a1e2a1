#pragma once
// The sound device: the default audio output and the engine's own mixer. Any number of
// sound buffers, each in its own PCM format, are mixed into 16-bit stereo at the
// device's rate (resampled by linear interpolation with 14-bit weights, summed in 32
// bits and saturated instead of wrapping).
//
// The mixer (engine/mixer) runs on the output's thread (platform/AudioOutput.h: SDL's
// audio callback, or the test calling Render); every operation of the
// device and of its buffers may be called from the main thread meanwhile. They share
// state under one lock held inside this layer only, for the length of one mixing pass
// or one short copy.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace Vorn2DEngine::platform {

class SoundBuffer;
namespace audio_output {
struct Output;
}

// The PCM format of a sound buffer's sample memory.
struct SampleFormat {
  enum : unsigned { kPcm = 1 };
  enum : unsigned { kMinRate = 100, kMaxRate = 200000 };

  unsigned encoding = kPcm;    // kPcm; any other encoding cannot be mixed
  unsigned channels = 0;       // 1 (mono) or 2 (stereo, left first)
  unsigned rate = 0;           // sample frames per second, kMinRate..kMaxRate
  unsigned bitsPerSample = 0;  // 8 (unsigned) or 16 (signed, little-endian)
  unsigned blockAlign = 0;     // bytes of one sample frame: channels * bitsPerSample / 8

  // True when the mixer can play the format.
  bool Playable() const;
};

class AudioDevice {
 public:
  // Step "AudioDevice.Create": takes the audio service of the build's output (for SDL
  // its audio subsystem; nothing for the test device). Null on failure.
  static AudioDevice* Create();

  // Step "AudioDevice.Open": opens the default output device for the window and starts
  // the mixer. On the test device nothing is opened: the test renders. The window is
  // not needed by the output and is only kept for the caller's sake.
  bool Open(void* window);

  // Step "AudioDevice.Release": stops the output, gives back the audio service and
  // deletes the device. Every buffer must have been deleted before. False when the
  // release reported a failure; the device is gone either way.
  static bool Release(AudioDevice* device);

  // Step "SoundBuffer.Create": a stopped buffer of `bytes` bytes of silence in the given
  // format, positioned at its start. Null when the format cannot be mixed, when the
  // buffer would not hold one sample frame, or on failure.
  SoundBuffer* CreateBuffer(const SampleFormat& format, uint32_t bytes);

  // The output rate in frames per second (known once opened; the test device's own).
  int Rate() const { return rate_; }
  bool IsOpen() const { return outputId_ != 0; }

  // Mixes `frames` frames of 16-bit stereo output (left, right) into `out` and advances
  // every playing buffer by what was mixed. The output callback calls it; on the test
  // device the test does, so that positions move exactly as far as asked.
  void Render(int16_t* out, size_t frames);

  // While set, Create gives a test device that mixes at `rate` and only on request.
  static void UseTestDevice(int rate);
  static void UseRealDevice();
  static bool IsTestDevice();

  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

 private:
  friend class SoundBuffer;
  enum { kBlockFrames = 256 };

  AudioDevice() = default;
  ~AudioDevice();
  void MixBlock(int16_t* out, size_t frames);
  void Remove(SoundBuffer* buffer);  // under the lock

  std::mutex mutex_;                  // guards everything the mixer reads
  std::vector<SoundBuffer*> buffers_; // every live buffer
  std::vector<SoundBuffer*> voices_;  // the playing ones, in the order they started
  std::vector<int32_t> mix_;          // the block being mixed, interleaved stereo
  int rate_ = 48000;
  const audio_output::Output* output_ = nullptr;  // the build's output or the test device's
  uint32_t outputId_ = 0;                        // the output's id once open
};

}  // namespace Vorn2DEngine::platform
