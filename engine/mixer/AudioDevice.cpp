// The sound device's mixer: any number of sound buffers, each in its own PCM format,
// resampled by linear interpolation to the output's rate, summed in 32 bits and
// saturated into 16-bit stereo, under one lock shared with the main thread's buffer
// operations. It depends on the build's audio output (platform/AudioOutput.h) only; its
// inner loops (plain, SSE2, AVX2, AVX-512, chosen at run time) are in MixKernels.cpp.
// Mono and stereo, 8 and 16 bits, 100 to 200,000 frames per second.
#include "AudioDevice.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "../common/Faults.h"
#include "../platform/AudioOutput.h"
#include "MixKernels.h"
#include "SoundBuffer.h"

namespace Vorn2DEngine::platform {
namespace {

std::atomic<int> g_testRate{0};  // 0: the real output

inline int32_t Load16(const uint8_t* p) {
  int16_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace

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
  const audio_output::Output& output = testRate != 0 ? audio_output::Test() : audio_output::Chosen();
  if (!output.startService()) return nullptr;
  AudioDevice* device = new (std::nothrow) AudioDevice();
  if (!device) {
    output.stopService();
    return nullptr;
  }
  device->output_ = &output;
  if (testRate != 0) device->rate_ = testRate;
  return device;
}

bool AudioDevice::Open(void* /*window*/) {
  if (ShouldFail("AudioDevice.Open")) return false;
  if (IsOpen()) return true;
  outputId_ = output_->open(this, &rate_);  // sets the rate before the first pull
  return IsOpen();
}

bool AudioDevice::Release(AudioDevice* device) {
  if (!device) return false;
  const bool failed = ShouldFail("AudioDevice.Release");
  delete device;
  return !failed;
}

AudioDevice::~AudioDevice() {
  // The output stops pulling before anything it reads goes away.
  if (outputId_ != 0) output_->close(outputId_);
  output_->stopService();
  // Buffers still alive forget their device (they must not outlive it in use).
  for (SoundBuffer* b : buffers_) b->device_ = nullptr;
}

SoundBuffer* AudioDevice::CreateBuffer(const SampleFormat& format, uint32_t bytes) {
  if (ShouldFail("SoundBuffer.Create")) return nullptr;
  if (!format.Playable() || bytes < format.blockAlign) return nullptr;
  SoundBuffer* buffer = new (std::nothrow) SoundBuffer(this, format, bytes);
  if (!buffer || buffer->samples_.size() != bytes) {
    delete buffer;
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  buffers_.push_back(buffer);
  return buffer;
}

void AudioDevice::Remove(SoundBuffer* buffer) {
  buffers_.erase(std::remove(buffers_.begin(), buffers_.end(), buffer), buffers_.end());
  voices_.erase(std::remove(voices_.begin(), voices_.end(), buffer), voices_.end());
}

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
  mix_.assign(2 * frames, 0);
  bool ended = false;
  for (SoundBuffer* voice : voices_) {
    if (!voice->MixInto(mix_.data(), frames, static_cast<unsigned>(rate_))) ended = true;
  }
  if (ended) {
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [](SoundBuffer* v) { return v->state_ == SoundBuffer::State::Stopped; }),
                  voices_.end());
  }
  mixing::Saturate(out, mix_.data(), 2 * frames);
}

// --- the buffers --------------------------------------------------------------------

SoundBuffer::SoundBuffer(AudioDevice* device, const SampleFormat& format, uint32_t bytes)
    : device_(device), format_(format), size_(bytes), frames_(bytes / format.blockAlign) {
  try {
    samples_.assign(bytes, format.bitsPerSample == 8 ? 0x80 : 0x00);
    if (format.bitsPerSample == 8) wide_.assign(bytes, 0);
  } catch (const std::bad_alloc&) {
    samples_.clear();
  }
}

SoundBuffer::~SoundBuffer() {
  if (!device_) return;
  std::lock_guard<std::mutex> lock(device_->mutex_);
  device_->Remove(this);
}

bool SoundBuffer::Lock(uint32_t offset, uint32_t bytes, Region* first, Region* second, bool overwrite) {
  if (ShouldFail("SoundBuffer.Lock")) return false;
  if (!device_ || !first || !second || locked_ || offset >= size_ || bytes == 0 || bytes > size_) return false;
  const uint32_t firstBytes = std::min(bytes, size_ - offset);
  if (stagingCapacity_ < bytes) {
    staging_.reset(new (std::nothrow) uint8_t[bytes]());
    stagingCapacity_ = staging_ ? bytes : 0;
    if (!staging_) return false;
  }
  stagingBytes_ = bytes;
  if (!overwrite) {
    // The mixer never writes sample memory, so its current content can be read while
    // it plays; the lock only orders this copy after earlier unlocks.
    std::lock_guard<std::mutex> lock(device_->mutex_);
    std::memcpy(staging_.get(), samples_.data() + offset, firstBytes);
    std::memcpy(staging_.get() + firstBytes, samples_.data(), bytes - firstBytes);
  }
  locked_ = true;
  lockOffset_ = offset;
  *first = Region{staging_.get(), firstBytes};
  *second = bytes > firstBytes ? Region{staging_.get() + firstBytes, bytes - firstBytes} : Region{};
  return true;
}

bool SoundBuffer::Unlock(const Region& first, const Region& second) {
  if (ShouldFail("SoundBuffer.Unlock")) return false;
  // The parts must be those of the lock: the first runs up to the end of the memory at
  // most, the second holds the rest from the start.
  const uint32_t firstBytes = std::min(stagingBytes_, size_ - lockOffset_);
  if (!device_ || !locked_ || first.data != staging_.get() || first.bytes != firstBytes ||
      second.bytes != stagingBytes_ - firstBytes || (second.bytes != 0 && second.data != staging_.get() + firstBytes))
    return false;
  {
    std::unique_lock<std::mutex> lock(device_->mutex_);
    // The mixer reads only playing buffers, and only this thread starts one: the samples
    // of a stopped buffer (a sound being loaded) are written without holding it up.
    if (state_ == State::Stopped) lock.unlock();
    std::memcpy(samples_.data() + lockOffset_, first.data, first.bytes);
    Widen(lockOffset_, first.bytes);
    if (second.bytes != 0) {
      std::memcpy(samples_.data(), second.data, second.bytes);
      Widen(0, second.bytes);
    }
  }
  locked_ = false;
  if (stagingCapacity_ > kKeptStaging) {
    staging_.reset();
    stagingCapacity_ = 0;
  }
  return true;
}

bool SoundBuffer::Play(bool loop) {
  if (ShouldFail("SoundBuffer.Play")) return false;
  if (!device_) return false;
  std::lock_guard<std::mutex> lock(device_->mutex_);
  if (state_ == State::Stopped) device_->voices_.push_back(this);
  state_ = loop ? State::Looping : State::Once;
  return true;
}

bool SoundBuffer::Stop() {
  if (ShouldFail("SoundBuffer.Stop")) return false;
  if (!device_) return false;
  std::lock_guard<std::mutex> lock(device_->mutex_);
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

bool SoundBuffer::GetPosition(uint32_t* playCursor) {
  if (ShouldFail("SoundBuffer.GetPosition")) return false;
  if (!device_ || !playCursor) return false;
  std::lock_guard<std::mutex> lock(device_->mutex_);
  *playCursor = frame_ * format_.blockAlign;
  return true;
}

void SoundBuffer::Widen(uint32_t offset, uint32_t bytes) {
  if (wide_.empty()) return;
  for (uint32_t i = offset; i < offset + bytes; ++i) wide_[i] = static_cast<int16_t>((samples_[i] - 128) * 256);
}

const uint8_t* SoundBuffer::Samples16() const {
  return wide_.empty() ? samples_.data() : reinterpret_cast<const uint8_t*>(wide_.data());
}

namespace {

// After mixing a block, a voice asks for the memory of the next two blocks of the same
// length: the data then has two whole blocks of every other voice's mixing to arrive
// (one block was too little with dozens of voices: 64 voices mixed about one and a half
// times as fast with two), and the half asked for again is already on its way.
constexpr size_t kPrefetchBlocks = 2;

// Adds one output frame interpolated between source frames p and q at weight w / 2^14.
template <int Channels>
inline void AddInterpolatedFrame(int32_t* m, const uint8_t* p, const uint8_t* q, int32_t w) {
  const int32_t left = mixing::Lerp(Load16(p), Load16(q), w);
  m[0] += left;
  m[1] += Channels == 2 ? mixing::Lerp(Load16(p + 2), Load16(q + 2), w) : left;
}

}  // namespace

bool SoundBuffer::MixInto(int32_t* mix, size_t frames, unsigned outputRate) {
  if (format_.rate == outputRate) return format_.channels == 2 ? MixSameRate<2>(mix, frames) : MixSameRate<1>(mix, frames);
  return format_.channels == 2 ? MixResampled<2>(mix, frames, outputRate) : MixResampled<1>(mix, frames, outputRate);
}

bool SoundBuffer::WrapAtEnd(uint32_t* frame) {
  if (*frame < frames_) return true;
  if (state_ != State::Looping) {
    state_ = State::Stopped;
    frame_ = 0;
    fraction_ = 0;
    return false;
  }
  *frame %= frames_;
  return true;
}

// The same rate: whole frames as they are, in runs up to the end of the memory.
template <int Channels>
bool SoundBuffer::MixSameRate(int32_t* mix, size_t frames) {
  const uint8_t* data = Samples16();
  uint32_t frame = frame_;
  for (size_t i = 0; i < frames;) {
    const size_t run = std::min<size_t>(frames - i, frames_ - frame);
    mixing::AddFrames<Channels>(mix + 2 * i, data + static_cast<size_t>(frame) * Channels * 2, run);
    i += run;
    frame += static_cast<uint32_t>(run);
    if (!WrapAtEnd(&frame)) return false;
  }
  frame_ = frame;
  // The next blocks of the same length, up to the end of the memory.
  mixing::Prefetch(data + static_cast<size_t>(frame) * Channels * 2,
                   std::min<size_t>(kPrefetchBlocks * frames, frames_ - frame) * Channels * 2);
  return true;
}

void SoundBuffer::SetSteps(unsigned outputRate) {
  if (stepRate_ == outputRate) return;  // worked out once per output rate
  stepRate_ = outputRate;
  whole_ = format_.rate / outputRate;
  rest_ = format_.rate % outputRate;
  step_ = (static_cast<uint64_t>(format_.rate) << 32) / outputRate;
  remainderScale_ = (uint64_t{1} << 32) / outputRate;
}

// The position advances by rate / outputRate source frames per output frame. It is kept
// as a whole frame and a remainder in units of 1 / outputRate, so that it never drifts:
// after n output frames it is exactly floor(n * rate / outputRate) frames further on.
// Each output frame interpolates between the frame at the position and the next one
// (the first again when looping; the last again at the end of a single play). Inside a
// run the position is stepped in 32.32 fixed point, rounded down so that it never runs
// ahead of the exact one; after each run the exact position is computed again from the
// number of frames mixed.
template <int Channels>
bool SoundBuffer::MixResampled(int32_t* mix, size_t frames, unsigned outputRate) {
  constexpr size_t kFrameBytes = Channels * 2;
  SetSteps(outputRate);
  const uint8_t* data = Samples16();
  const uint32_t total = frames_;
  uint32_t frame = frame_;
  uint32_t fraction = fraction_;
  auto advance = [&](uint32_t n) {  // n <= a block, so the sums fit 32 bits
    const uint32_t num = fraction + n * rest_;
    frame += n * whole_ + num / outputRate;
    fraction = num % outputRate;
  };
  for (size_t i = 0; i < frames;) {
    // A run of output frames whose two source frames all lie inside the memory.
    const uint32_t room = frame + 2 <= total ? total - 2 - frame : 0;
    size_t run = frame + 2 <= total ? (whole_ == 0 ? room : room / (whole_ + 1)) + 1u : 0;
    if (run > frames - i) run = frames - i;
    if (run == 0) {
      // The last frame: it goes on into the first when looping, else stays as it is.
      const uint32_t next = frame + 1 < total ? frame + 1 : (state_ == State::Looping ? 0 : frame);
      const int32_t w = static_cast<int32_t>((static_cast<uint64_t>(fraction) << mixing::kWeightBits) / outputRate);
      AddInterpolatedFrame<Channels>(mix + 2 * i, data + static_cast<size_t>(frame) * kFrameBytes,
                                     data + static_cast<size_t>(next) * kFrameBytes, w);
      run = 1;
    } else {
      mixing::AddInterpolated<Channels>(mix + 2 * i, data + static_cast<size_t>(frame) * kFrameBytes,
                                        fraction * remainderScale_, step_, run, total - frame);
    }
    advance(static_cast<uint32_t>(run));
    i += run;
    if (!WrapAtEnd(&frame)) return false;
  }
  frame_ = frame;
  fraction_ = fraction;
  // The source frames of the next blocks of the same length, up to the end of the memory.
  const size_t next = std::min<size_t>(kPrefetchBlocks * frames * (whole_ + 1) + 1, total - frame);
  mixing::Prefetch(data + static_cast<size_t>(frame) * kFrameBytes, next * kFrameBytes);
  return true;
}

}  // namespace Vorn2DEngine::platform
