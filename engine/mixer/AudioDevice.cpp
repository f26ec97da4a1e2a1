// The sound device's mixer: any number of sound buffers, each in its own PCM format,
// resampled by linear interpolation to the output's rate, summed in 32 bits and
// saturated into 16-bit stereo, under one lock shared with the main thread's buffer
// operations. It depends on the build's audio output (platform/AudioOutput.h) only.
// Mono and stereo, 8 and 16 bits, 8,000 to 96,000 frames per second.
#include "../platform/AudioDevice.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "../platform/AudioOutput.h"
#include "../platform/Faults.h"
#include "../platform/SoundBuffer.h"

namespace Vorn2DEngine::platform {
namespace {

std::atomic<int> g_testRate{0};  // 0: the real output

constexpr int kWeightBits = 14;
constexpr int32_t kWeightOne = 1 << kWeightBits;

inline int32_t Load16(const uint8_t* p) {
  int16_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Linear interpolation between a and b at w / 2^14, as the SIMD kernel computes it.
inline int32_t Lerp(int32_t a, int32_t b, int32_t w) { return (a * (kWeightOne - w) + b * w) >> kWeightBits; }

inline int16_t Saturate(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

#if defined(__SSE2__)
// The source samples of interpolated frames, laid out for multiplying by weight pairs
// (1 - w, w) and summing pairwise in 32 bits.
// Stereo: the frame and the next, L0 R0 L1 R1, as L0 L1 R0 R1.
inline __m128i PairOf(const uint8_t* frame) {
  return _mm_shufflelo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(frame)), _MM_SHUFFLE(3, 1, 2, 0));
}
// Mono: the sample and the next, s0 s1.
inline __m128i MonoPairOf(const uint8_t* frame) {
  int32_t both;
  std::memcpy(&both, frame, sizeof both);
  return _mm_cvtsi32_si128(both);
}
#endif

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
  if (open_) return true;
  outputId_ = output_->open(this, &rate_);  // sets the rate before the first pull
  if (outputId_ == 0) return false;
  open_ = true;
  return true;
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
  for (size_t i = 0; i < 2 * frames; ++i) out[i] = Saturate(mix_[i]);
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

// Adds `run` frames at the buffer's own rate from `p` to the mix (a mono sample goes
// to both sides), four at a time where SSE2 is there.
template <int Channels>
inline void AddFrames(int32_t* m, const uint8_t* p, size_t run) {
  constexpr size_t kFrameBytes = Channels * 2;
  size_t k = 0;
#if defined(__SSE2__)
  for (; k + 4 <= run; k += 4) {
    // Four frames widened to 32 bits.
    __m128i x = Channels == 2 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k * kFrameBytes))
                              : _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + k * kFrameBytes));
    if (Channels == 1) x = _mm_unpacklo_epi16(x, x);
    __m128i* out = reinterpret_cast<__m128i*>(m + 2 * k);
    _mm_storeu_si128(out, _mm_add_epi32(_mm_loadu_si128(out), _mm_srai_epi32(_mm_unpacklo_epi16(x, x), 16)));
    _mm_storeu_si128(out + 1, _mm_add_epi32(_mm_loadu_si128(out + 1), _mm_srai_epi32(_mm_unpackhi_epi16(x, x), 16)));
  }
#endif
  for (; k < run; ++k) {
    const int32_t left = Load16(p + k * kFrameBytes);
    m[2 * k] += left;
    m[2 * k + 1] += Channels == 2 ? Load16(p + k * kFrameBytes + 2) : left;
  }
}

// Adds one output frame interpolated between source frames p and q at weight w / 2^14.
template <int Channels>
inline void AddInterpolatedFrame(int32_t* m, const uint8_t* p, const uint8_t* q, int32_t w) {
  const int32_t left = Lerp(Load16(p), Load16(q), w);
  m[0] += left;
  m[1] += Channels == 2 ? Lerp(Load16(p + 2), Load16(q + 2), w) : left;
}

#if defined(__SSE2__)
// Four interpolated output frames from the positions pos + i * step (32.32 from base);
// `low` holds the low halves of the four positions.
template <int Channels>
inline void AddFourInterpolatedFrames(int32_t* m, const uint8_t* base, uint64_t pos, uint64_t step, __m128i low) {
  constexpr size_t kFrameBytes = Channels * 2;
  const uint64_t pos1 = pos + step, pos2 = pos + 2 * step, pos3 = pos1 + 2 * step;
  const __m128i w = _mm_srli_epi32(low, 32 - kWeightBits);
  const __m128i weights = _mm_or_si128(_mm_slli_epi32(w, 16), _mm_sub_epi32(_mm_set1_epi32(kWeightOne), w));
  __m128i sumAB, sumCD;
  if (Channels == 2) {
    const __m128i ab =
        _mm_unpacklo_epi64(PairOf(base + (pos >> 32) * kFrameBytes), PairOf(base + (pos1 >> 32) * kFrameBytes));
    const __m128i cd =
        _mm_unpacklo_epi64(PairOf(base + (pos2 >> 32) * kFrameBytes), PairOf(base + (pos3 >> 32) * kFrameBytes));
    sumAB = _mm_srai_epi32(_mm_madd_epi16(ab, _mm_unpacklo_epi32(weights, weights)), kWeightBits);
    sumCD = _mm_srai_epi32(_mm_madd_epi16(cd, _mm_unpackhi_epi32(weights, weights)), kWeightBits);
  } else {
    // One pair of samples per frame; each result then goes to both sides.
    const __m128i pairs = _mm_unpacklo_epi64(_mm_unpacklo_epi32(MonoPairOf(base + (pos >> 32) * kFrameBytes),
                                                                MonoPairOf(base + (pos1 >> 32) * kFrameBytes)),
                                             _mm_unpacklo_epi32(MonoPairOf(base + (pos2 >> 32) * kFrameBytes),
                                                                MonoPairOf(base + (pos3 >> 32) * kFrameBytes)));
    const __m128i sum = _mm_srai_epi32(_mm_madd_epi16(pairs, weights), kWeightBits);
    sumAB = _mm_unpacklo_epi32(sum, sum);
    sumCD = _mm_unpackhi_epi32(sum, sum);
  }
  __m128i* out = reinterpret_cast<__m128i*>(m);
  _mm_storeu_si128(out, _mm_add_epi32(_mm_loadu_si128(out), sumAB));
  _mm_storeu_si128(out + 1, _mm_add_epi32(_mm_loadu_si128(out + 1), sumCD));
}
#endif

// Adds `run` interpolated output frames whose source frames all lie inside the memory,
// from position `pos` (32.32 fixed point from `base`) stepping by `step`.
template <int Channels>
inline void AddInterpolatedRun(int32_t* m, const uint8_t* base, uint64_t pos, uint64_t step, size_t run) {
  constexpr size_t kFrameBytes = Channels * 2;
  size_t k = 0;
#if defined(__SSE2__)
  // Four frames at a time: their weights from the low halves of the four positions,
  // which step by the low half of 4 * step.
  __m128i low = _mm_setr_epi32(static_cast<int32_t>(pos), static_cast<int32_t>(pos + step),
                               static_cast<int32_t>(pos + 2 * step), static_cast<int32_t>(pos + 3 * step));
  const __m128i lowStep = _mm_set1_epi32(static_cast<int32_t>(4 * step));
  for (; k + 4 <= run; k += 4, pos += 4 * step, m += 8) {
    AddFourInterpolatedFrames<Channels>(m, base, pos, step, low);
    low = _mm_add_epi32(low, lowStep);
  }
#endif
  for (; k < run; ++k, pos += step, m += 2) {
    const uint8_t* p = base + (pos >> 32) * kFrameBytes;
    AddInterpolatedFrame<Channels>(m, p, p + kFrameBytes,
                                   static_cast<int32_t>(static_cast<uint32_t>(pos) >> (32 - kWeightBits)));
  }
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
    AddFrames<Channels>(mix + 2 * i, data + static_cast<size_t>(frame) * Channels * 2, run);
    i += run;
    frame += static_cast<uint32_t>(run);
    if (!WrapAtEnd(&frame)) return false;
  }
  frame_ = frame;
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
      const int32_t w = static_cast<int32_t>((static_cast<uint64_t>(fraction) << kWeightBits) / outputRate);
      AddInterpolatedFrame<Channels>(mix + 2 * i, data + static_cast<size_t>(frame) * kFrameBytes,
                                     data + static_cast<size_t>(next) * kFrameBytes, w);
      run = 1;
    } else {
      AddInterpolatedRun<Channels>(mix + 2 * i, data + static_cast<size_t>(frame) * kFrameBytes,
                                   fraction * remainderScale_, step_, run);
    }
    advance(static_cast<uint32_t>(run));
    i += run;
    if (!WrapAtEnd(&frame)) return false;
  }
  frame_ = frame;
  fraction_ = fraction;
  return true;
}

}  // namespace Vorn2DEngine::platform
