// The sound of a playing video: its queue and the ring it is written into (SoundRing.h).
#include "SoundRing.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "../mixer/AudioDevice.h"
#include "../mixer/SoundBuffer.h"

namespace Vorn2DEngine::platform::videoclock {
namespace {

constexpr int64_t kRingSeconds = 1;
// Pump fills up to two leads past the cursor, so this must stay at least 2 or the writes would lap
// the ring. At 48,000 frames a second the lead is 12,000 frames and the silence ends at 24,000.
constexpr int64_t kLeadDivisor = 4;
constexpr int kFrameBytes = 4;  // 16-bit stereo

}  // namespace

int64_t FrameAt(StreamTime t, int rate) {
  // In 128 bits: a stream time of hours times a rate passes 64 bits only far beyond any
  // file, but the product is never allowed to wrap.
  const __int128 units = kStreamTimeUnitsPerSecond;
  // Half a unit is added to the magnitude and the sign put back afterwards, so 2.5 frames become 3
  // and -2.5 become -3.
  const __int128 magnitude = (static_cast<__int128>(t < 0 ? -t : t) * rate + units / 2) / units;
  return static_cast<int64_t>(t < 0 ? -magnitude : magnitude);
}

void SoundQueue::Clear() {
  samples.clear();
  head = 0;
  started = false;
  firstFrame = 0;
  ended = false;
}

void SoundQueue::DropBefore(int64_t frame) {
  // Limited to what is queued, so firstFrame never passes EndFrame: with frames 100 to 149 held,
  // dropping before 120 leaves 30, and dropping before 500 leaves an empty queue at 150.
  const int64_t drop = std::min(frame - firstFrame, Frames());
  if (drop <= 0) return;
  head += static_cast<size_t>(drop) * 2;
  firstFrame += drop;
  // Consumed samples are erased only once they exceed half of the vector, which saves moving the
  // rest at each small drop.
  if (head > samples.size() / 2) {
    samples.erase(samples.begin(), samples.begin() + static_cast<long>(head));
    head = 0;
  }
}

// The frames follow on at EndFrame; `started` and `firstFrame` are left for the caller to set.
void SoundQueue::Append(const int16_t* stereo, int64_t frames) {
  samples.insert(samples.end(), stereo, stereo + frames * 2);
}

SoundRing::~SoundRing() { Release(); }

bool SoundRing::Create(AudioDevice* device) {
  Release();
  if (!device) return false;
  SampleFormat format;
  format.channels = 2;
  format.rate = static_cast<unsigned>(device->Rate());
  format.bitsPerSample = 16;
  format.blockAlign = kFrameBytes;
  buffer_ = device->CreateBuffer(format, static_cast<uint32_t>(int64_t{device->Rate()} * kRingSeconds * kFrameBytes));
  rate_ = buffer_ ? device->Rate() : 0;
  // A fresh mapping is unmapped, so the first pump ties the cursor to the clock.
  mapping_ = Mapping();
  return buffer_ != nullptr;
}

void SoundRing::Release() {
  delete buffer_;
  buffer_ = nullptr;
  // RingFrames is 0 from here on, and Write and FollowCursor divide by it, so Pump checks the
  // buffer before calling them.
  rate_ = 0;
}

int64_t SoundRing::RingFrames() const { return int64_t{rate_} * kRingSeconds; }
int64_t SoundRing::LeadFrames() const { return RingFrames() / kLeadDivisor; }

// Writes `frames` ring frames from the stream's frame `first` on: samples (stereo) or,
// without them, silence.
void SoundRing::Write(int64_t first, int64_t frames, const int16_t* samples) {
  if (frames <= 0) return;
  const int64_t ring = RingFrames();
  // With a ring of 48,000, the cursor at position 47,000 and frame 100,000, frame 102,000 lands at
  // 1,000. The second modulo keeps the result positive for a frame behind the cursor.
  const int64_t at = ((mapping_.cursorPos + (first - mapping_.cursorFrame)) % ring + ring) % ring;
  SoundBuffer::Region a, b;
  if (!buffer_->Lock(static_cast<uint32_t>(at * kFrameBytes), static_cast<uint32_t>(frames * kFrameBytes), &a, &b, true)) {
    return;
  }
  const uint8_t* from = reinterpret_cast<const uint8_t*>(samples);
  // A range that passes the end of the ring comes back as two regions, and `from` runs on from the
  // first into the second.
  for (SoundBuffer::Region* r : {&a, &b}) {
    if (!r->data) continue;
    if (from) {
      std::memcpy(r->data, from, r->bytes);
      from += r->bytes;
    } else {
      std::memset(r->data, 0, r->bytes);
    }
  }
  buffer_->Unlock(a, b);
}

void SoundRing::FollowCursor(int64_t nowFrame) {
  uint32_t bytes = 0;
  if (!buffer_->GetPosition(&bytes)) return;
  const int64_t pos = bytes / kFrameBytes;
  Mapping& r = mapping_;
  if (r.mapped) {
    const int64_t ring = RingFrames();
    // The distance moved is taken round the ring: from 47,000 to 500 is 1,500 frames. Whole laps
    // between two calls do not show here, only in the comparison with the clock below.
    r.cursorFrame += ((pos - r.cursorPos) % ring + ring) % ring;
    r.cursorPos = pos;
  }
  const int64_t tolerance = FrameAt(kAudioTolerance, rate_);
  if (!r.mapped || std::llabs(r.cursorFrame - nowFrame) > tolerance) {
    r.mapped = true;
    r.cursorFrame = nowFrame;
    r.cursorPos = pos;
    // Nothing counts as written under the new mapping, so the pump overwrites what the old one
    // left ahead of the cursor.
    r.realEnd = r.silenceEnd = nowFrame;
  }
}

void SoundRing::Pump(StreamTime now, SoundQueue& queue, std::mutex& lock) {
  if (!buffer_) return;
  FollowCursor(FrameAt(now, rate_));
  Mapping& r = mapping_;
  const int64_t lead = LeadFrames();
  // Starts at the cursor when it has overtaken the written sound; the missed frames are skipped,
  // not played late.
  const int64_t from = std::max(r.realEnd, r.cursorFrame), to = r.cursorFrame + lead;
  int64_t realTo = from;
  if (from < to) {
    // Sized and zeroed before the lock is taken, and the ring is written after it is released, so
    // the decoder waits only for the copy.
    scratch_.assign(static_cast<size_t>(to - from) * 2, 0);
    std::lock_guard<std::mutex> hold(lock);
    SoundQueue& q = queue;
    q.DropBefore(r.cursorFrame);
    if (q.started) {
      // Before the file's first sound is silence; then its sound as far as decoded.
      const int64_t copyFrom = std::max(from, q.firstFrame), copyTo = std::min(to, q.EndFrame());
      if (copyTo > copyFrom) {
        std::memcpy(&scratch_[static_cast<size_t>(copyFrom - from) * 2],
                    &q.samples[q.head + static_cast<size_t>(copyFrom - q.firstFrame) * 2],
                    static_cast<size_t>(copyTo - copyFrom) * kFrameBytes);
      }
      // Only decoded sound moves the end on. If the queue stops short of `to`, the next pump
      // resumes there and replaces the silence already lying beyond.
      realTo = std::max(realTo, std::min(to, q.EndFrame()));
    }
    if (q.ended) realTo = to;  // nothing more will come: silence is the sound
  }
  Write(from, realTo - from, scratch_.data());
  r.realEnd = realTo;
  // Starting past both ends keeps silence off real sound and avoids writing it twice.
  const int64_t silenceFrom = std::max(r.silenceEnd, r.realEnd), silenceTo = r.cursorFrame + 2 * lead;
  Write(silenceFrom, silenceTo - silenceFrom, nullptr);
  r.silenceEnd = std::max(r.silenceEnd, silenceTo);
}

void SoundRing::ForgetHeard(SoundQueue& queue, StreamTime now) const {
  // The cursor may lag the clock by the tolerance, so that much sound is kept, and one frame more
  // for rounding.
  if (buffer_) queue.DropBefore(FrameAt(now - kAudioTolerance, rate_) - 1);
}

bool SoundRing::Heard(const SoundQueue& queue, StreamTime now) const {
  // A file that ended without any sound counts as heard at once.
  return queue.ended && (!queue.started || FrameAt(now, rate_) >= queue.EndFrame());
}

bool SoundRing::Ready(const SoundQueue& queue, StreamTime now) const {
  return queue.ended || (queue.started && queue.EndFrame() >= FrameAt(now, rate_) + LeadFrames());
}

void SoundRing::Play() {
  if (buffer_) buffer_->Play(true);
}

void SoundRing::Stop() {
  if (buffer_) buffer_->Stop();
}

}  // namespace Vorn2DEngine::platform::videoclock
