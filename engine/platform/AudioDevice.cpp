/*
 * Mixes PCM sound buffers into saturated 16-bit stereo, either for the real audio output or for a
 * test that calls Render itself. Play puts a buffer on the device's voice list; Render walks that
 * list block by block, and each voice adds its samples and moves its own position until it ends or
 * is stopped. The device's mutex guards the lists, positions and sample memory that both sides
 * use. Callers change samples through a staging copy between Lock and Unlock, so the mutex is held
 * only for the copying.
 */
#include "AudioDevice.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "AudioOutput.h"
#include "Faults.h"
#include "SoundBuffer.h"

namespace Vorn2DEngine::platform {
namespace {

// Read once by Create for each device, so a later switch does not change a device that already
// exists.
std::atomic<int> g_testRate{0};  // 0: the real output

// Sample values as the mixer adds them: 16-bit signed scale.
template <int Bits>
inline float SampleAt(const uint8_t* p);
// Moves the unsigned midpoint to zero and widens to 16-bit scale: 128 gives 0, 0 gives -32768 and
// 255 gives 32512.
template <>
inline float SampleAt<8>(const uint8_t* p) {
  return static_cast<float>((static_cast<int>(p[0]) - 128) * 256);
}
// Builds the value from single bytes, low one first, so `p` needs no alignment: bytes 0xFF 0xFF
// give -1.
template <>
inline float SampleAt<16>(const uint8_t* p) {
  return static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))));
}

// The limits are tested before the cast, because converting a float outside the target's range is
// undefined. Values in between lose their fraction towards zero.
inline int16_t Saturate(float v) {
  if (v >= 32767.0f) return 32767;
  if (v <= -32768.0f) return -32768;
  return static_cast<int16_t>(v);
}

}  // namespace

// CreateBuffer relies on this check: the mixer has code for just these widths and channel counts,
// and a blockAlign of zero would break the frame division.
bool SampleFormat::Playable() const {
  return encoding == kPcm && (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16) &&
         rate >= kMinRate && rate <= kMaxRate && blockAlign == channels * bitsPerSample / 8;
}

// --- the device ---------------------------------------------------------------------

void AudioDevice::UseTestDevice(int rate) { g_testRate.store(rate > 0 ? rate : 48000); }
void AudioDevice::UseRealDevice() { g_testRate.store(0); }
bool AudioDevice::IsTestDevice() { return g_testRate.load() != 0; }

AudioDevice* AudioDevice::Create() {
  if (ShouldFail("AudioDevice.Create")) return nullptr;
  const int testRate = g_testRate.load();
  if (testRate == 0 && !audio_output::StartService()) return nullptr;
  AudioDevice* device = new (std::nothrow) AudioDevice();
  if (!device) {
    // Gives back the service started above, since no device exists whose destructor would do it.
    if (testRate == 0) audio_output::StopService();
    return nullptr;
  }
  device->test_ = testRate != 0;
  if (device->test_) device->rate_ = testRate;
  return device;
}

bool AudioDevice::Open(void* /*window*/) {
  if (ShouldFail("AudioDevice.Open")) return false;
  // Opening twice is harmless: the running output is kept and no second one is started.
  if (open_) return true;
  if (!test_) {
    output_ = audio_output::Open(this, &rate_);  // sets the rate before the first pull
    if (output_ == 0) return false;
  }
  open_ = true;
  return true;
}

// The device is deleted even when the step is reported as failed, so the pointer must not be used
// after either result.
bool AudioDevice::Release(AudioDevice* device) {
  if (!device) return false;
  const bool failed = ShouldFail("AudioDevice.Release");
  delete device;
  return !failed;
}

// Clearing `device_` in the remaining buffers makes their later calls return false and keeps their
// destructors away from the mutex that is gone.
AudioDevice::~AudioDevice() {
  // The output stops pulling before anything it reads goes away.
  if (output_ != 0) audio_output::Close(output_);
  if (!test_) audio_output::StopService();
  // Buffers still alive forget their device (they must not outlive it in use).
  for (SoundBuffer* b : buffers_) b->device_ = nullptr;
}

SoundBuffer* AudioDevice::CreateBuffer(const SampleFormat& format, uint32_t bytes) {
  if (ShouldFail("SoundBuffer.Create")) return nullptr;
  // Requiring one whole frame keeps the frame count above zero; the mixer's wrap-around would
  // otherwise never advance or would divide by zero.
  if (!format.Playable() || bytes < format.blockAlign) return nullptr;
  SoundBuffer* buffer = new (std::nothrow) SoundBuffer(this, format, bytes);
  // The constructor reports a failed allocation by leaving the samples empty. The mutex is not yet
  // held here, as the buffer's destructor takes it itself.
  if (!buffer || buffer->samples_.size() != bytes) {
    delete buffer;
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  buffers_.push_back(buffer);
  return buffer;
}

// The caller must already hold the mutex, which is not recursive. A buffer missing from either
// list is no error.
void AudioDevice::Remove(SoundBuffer* buffer) {
  buffers_.erase(std::remove(buffers_.begin(), buffers_.end(), buffer), buffers_.end());
  voices_.erase(std::remove(voices_.begin(), voices_.end(), buffer), voices_.end());
}

// Holds the mutex for the whole request and splits it into blocks: 600 frames become 256, 256 and
// 88.
void AudioDevice::Render(int16_t* out, size_t frames) {
  std::lock_guard<std::mutex> lock(mutex_);
  while (frames > 0) {
    const size_t n = std::min<size_t>(frames, kBlockFrames);
    MixBlock(out, n);
    out += 2 * n;
    frames -= n;
  }
}

void AudioDevice::MixBlock(int16_t* out, size_t frames) {
  mix_.assign(2 * frames, 0.0f);
  bool ended = false;
  // Ended voices are only noted here and erased after the loop, as erasing would invalidate the
  // iteration.
  for (SoundBuffer* voice : voices_) {
    if (!voice->MixInto(mix_.data(), frames, static_cast<unsigned>(rate_))) ended = true;
  }
  if (ended) {
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [](SoundBuffer* v) { return v->state_ == SoundBuffer::State::Stopped; }),
                  voices_.end());
  }
  // Saturates once all voices are summed, so passing peaks can cancel: 30000 + 20000 - 25000 comes
  // out as 25000.
  for (size_t i = 0; i < 2 * frames; ++i) out[i] = Saturate(mix_[i]);
}

// --- the buffers --------------------------------------------------------------------

SoundBuffer::SoundBuffer(AudioDevice* device, const SampleFormat& format, uint32_t bytes)
    : device_(device), format_(format), size_(bytes), frames_(bytes / format.blockAlign) {
  try {
    // Silence is 0x80 in unsigned 8-bit samples and 0 in signed 16-bit ones.
    samples_.assign(bytes, format.bitsPerSample == 8 ? 0x80 : 0x00);
  } catch (const std::bad_alloc&) {
    samples_.clear();
  }
}

// Leaves both lists under the mutex, so the mixer cannot reach the buffer once its memory goes.
SoundBuffer::~SoundBuffer() {
  if (!device_) return;
  std::lock_guard<std::mutex> lock(device_->mutex_);
  device_->Remove(this);
}

bool SoundBuffer::Lock(uint32_t offset, uint32_t bytes, Region* first, Region* second) {
  if (ShouldFail("SoundBuffer.Lock")) return false;
  if (!device_ || !first || !second || locked_ || offset >= size_ || bytes == 0 || bytes > size_) return false;
  // The range may run past the end and go on at the start: with 1000 bytes, offset 900 and length
  // 300, the first region has 100 bytes and the second 200.
  const uint32_t firstBytes = std::min(bytes, size_ - offset);
  try {
    staging_.resize(bytes);
  } catch (const std::bad_alloc&) {
    return false;
  }
  {
    // The mixer never writes sample memory, so its current content can be read while
    // it plays; the lock only orders this copy after earlier unlocks.
    std::lock_guard<std::mutex> lock(device_->mutex_);
    std::memcpy(staging_.data(), samples_.data() + offset, firstBytes);
    std::memcpy(staging_.data() + firstBytes, samples_.data(), bytes - firstBytes);
  }
  locked_ = true;
  lockOffset_ = offset;
  *first = Region{staging_.data(), firstBytes};
  *second = bytes > firstBytes ? Region{staging_.data() + firstBytes, bytes - firstBytes} : Region{};
  return true;
}

// Expects the regions as Lock gave them. On refusal the buffer stays locked and its samples
// unchanged.
bool SoundBuffer::Unlock(const Region& first, const Region& second) {
  if (ShouldFail("SoundBuffer.Unlock")) return false;
  if (!device_ || !locked_ || first.data != staging_.data() ||
      first.bytes + second.bytes != staging_.size() ||
      (second.bytes != 0 && second.data != staging_.data() + first.bytes))
    return false;
  {
    // Both pieces are written under one hold of the mutex, so no Render call mixes half of an
    // update.
    std::lock_guard<std::mutex> lock(device_->mutex_);
    std::memcpy(samples_.data() + lockOffset_, first.data, first.bytes);
    if (second.bytes != 0) std::memcpy(samples_.data(), second.data, second.bytes);
  }
  locked_ = false;
  staging_.clear();
  staging_.shrink_to_fit();
  return true;
}

bool SoundBuffer::Play(bool loop) {
  if (ShouldFail("SoundBuffer.Play")) return false;
  if (!device_) return false;
  std::lock_guard<std::mutex> lock(device_->mutex_);
  // Only a stopped buffer is added; a second entry would be mixed twice. On a playing buffer, Play
  // changes just the looping state and the position runs on.
  if (state_ == State::Stopped) device_->voices_.push_back(this);
  state_ = loop ? State::Looping : State::Once;
  return true;
}

bool SoundBuffer::Stop() {
  if (ShouldFail("SoundBuffer.Stop")) return false;
  if (!device_) return false;
  std::lock_guard<std::mutex> lock(device_->mutex_);
  // The position is kept, so a later Play resumes here, whereas a sound that ran to its end starts
  // over.
  if (state_ != State::Stopped) {
    state_ = State::Stopped;
    auto& v = device_->voices_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
  return true;
}

bool SoundBuffer::GetStatus(State* state) {
  if (ShouldFail("SoundBuffer.GetStatus")) return false;
  if (!device_ || !state) return false;
  std::lock_guard<std::mutex> lock(device_->mutex_);
  *state = state_;
  return true;
}

// Gives a byte offset on a frame boundary, leaving out the resampling fraction: frame 100 of
// 16-bit stereo is 400.
bool SoundBuffer::GetPosition(uint32_t* playCursor) {
  if (ShouldFail("SoundBuffer.GetPosition")) return false;
  if (!device_ || !playCursor) return false;
  std::lock_guard<std::mutex> lock(device_->mutex_);
  *playCursor = frame_ * format_.blockAlign;
  return true;
}

// Picks the format once per block, so the inner loops need no format tests. Runs under the mutex
// held by Render.
bool SoundBuffer::MixInto(float* mix, size_t frames, unsigned outputRate) {
  const bool stereo = format_.channels == 2;
  if (format_.bitsPerSample == 8) {
    return stereo ? MixFormat<8, 2>(mix, frames, outputRate) : MixFormat<8, 1>(mix, frames, outputRate);
  }
  return stereo ? MixFormat<16, 2>(mix, frames, outputRate) : MixFormat<16, 1>(mix, frames, outputRate);
}

// The position advances by rate / outputRate source frames per output frame, kept as a
// whole frame and a remainder in units of 1 / outputRate, so that it never drifts: after
// n output frames it is exactly floor(n * rate / outputRate) frames further on. Each
// output frame is the linear interpolation between the frame at the position and the
// next one (the first again when looping; the last again at the end of a single play).
template <int Bits, int Channels>
bool SoundBuffer::MixFormat(float* mix, size_t frames, unsigned outputRate) {
  constexpr uint32_t kFrameBytes = Channels * Bits / 8;
  const uint8_t* data = samples_.data();
  const bool looping = state_ == State::Looping;
  uint32_t frame = frame_;
  uint32_t fraction = fraction_;
  const uint32_t total = frames_;

  if (format_.rate == outputRate) {
    // Same rate: a straight copy of whole frames, in runs up to the end of the memory.
    size_t done = 0;
    while (done < frames) {
      // A looping buffer of 100 frames at frame 90 fills a block of 256 in runs of 10, 100, 100
      // and 46.
      const size_t run = std::min<size_t>(frames - done, total - frame);
      const uint8_t* p = data + static_cast<size_t>(frame) * kFrameBytes;
      float* m = mix + 2 * done;
      for (size_t i = 0; i < run; ++i, p += kFrameBytes, m += 2) {
        const float left = SampleAt<Bits>(p);
        const float right = Channels == 2 ? SampleAt<Bits>(p + Bits / 8) : left;
        m[0] += left;
        m[1] += right;
      }
      done += run;
      frame += static_cast<uint32_t>(run);
      if (frame == total) {
        if (!looping) {
          // False tells MixBlock to drop the voice. The rest of the block gets nothing from it,
          // and the reset position lets the next Play begin at the start.
          state_ = State::Stopped;
          frame_ = 0;
          fraction_ = 0;
          return false;
        }
        frame = 0;
      }
    }
    frame_ = frame;
    return true;
  }

  // For 44100 played at 48000, whole is 0 and rest is 44100. Two output frames add 88200, which
  // carries one source frame and leaves 40200.
  const uint32_t whole = format_.rate / outputRate;
  const uint32_t rest = format_.rate % outputRate;
  const float scale = 1.0f / static_cast<float>(outputRate);
  for (size_t i = 0; i < frames; ++i) {
    const uint8_t* p = data + static_cast<size_t>(frame) * kFrameBytes;
    const uint32_t next = frame + 1 < total ? frame + 1 : (looping ? 0 : frame);
    const uint8_t* q = data + static_cast<size_t>(next) * kFrameBytes;
    // The fraction stays below outputRate, so the weight starts at 0 and stays under 1 apart from
    // rounding.
    const float t = static_cast<float>(fraction) * scale;
    const float l0 = SampleAt<Bits>(p), l1 = SampleAt<Bits>(q);
    const float left = l0 + (l1 - l0) * t;
    float right = left;
    if (Channels == 2) {
      const float r0 = SampleAt<Bits>(p + Bits / 8), r1 = SampleAt<Bits>(q + Bits / 8);
      right = r0 + (r1 - r0) * t;
    }
    mix[2 * i] += left;
    mix[2 * i + 1] += right;

    frame += whole;
    fraction += rest;
    // Both addends are below outputRate, so one subtraction is enough.
    if (fraction >= outputRate) {
      fraction -= outputRate;
      ++frame;
    }
    if (frame >= total) {
      if (!looping) {
        state_ = State::Stopped;
        frame_ = 0;
        fraction_ = 0;
        return false;
      }
      // A remainder, not a reset to 0, keeps the overshoot: in 5 frames, a step of 2 from frame 4
      // lands on frame 1.
      frame %= total;
    }
  }
  frame_ = frame;
  fraction_ = fraction;
  return true;
}

}  // namespace Vorn2DEngine::platform
