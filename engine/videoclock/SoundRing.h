#pragma once
// The sound of a playing video, the same for every video decoder: the decoder's sound,
// resampled to the device's rate as 16-bit stereo, queued from the first frame still
// needed (SoundQueue), and the looping buffer of the engine's sound device it is written
// into ahead of the play cursor (SoundRing), kept within kAudioTolerance of the
// stream's clock.
#include <cstdint>
#include <mutex>
#include <vector>

#include "../platform/MediaStream.h"

namespace Vorn2DEngine::platform {
class AudioDevice;
class SoundBuffer;
}  // namespace Vorn2DEngine::platform

namespace Vorn2DEngine::platform::videoclock {

// The sound frame at stream time `t` at `rate` frames per second, rounded to the
// nearest (halves away from zero).
int64_t FrameAt(StreamTime t, int rate);

// Sound the decoder resampled to the device's rate as 16-bit stereo, held from the
// first frame the main thread still needs. Frame indices count from the start of the
// file at the device's rate. Shared between the decoder and the main thread under the
// backend's lock.
struct SoundQueue {
  std::vector<int16_t> samples;  // interleaved left, right from `head` on
  size_t head = 0;               // samples before it are consumed
  bool started = false;          // the first sound has been queued
  int64_t firstFrame = 0;        // frame index of samples[head]
  bool ended = false;            // the decoder gave all of the sound

  int64_t Frames() const { return static_cast<int64_t>(samples.size() - head) / 2; }
  int64_t EndFrame() const { return firstFrame + Frames(); }
  void Clear();
  // Forgets the frames before `frame`.
  void DropBefore(int64_t frame);
  void Append(const int16_t* stereo, int64_t frames);
};

// The looping buffer of one second on the engine's sound device. The stream's sound is
// written a quarter of it ahead of the play cursor, and silence as far again beyond, so
// that a game frame of up to a quarter second never hears a gap and a longer one hears
// silence, never old sound. Main thread only.
class SoundRing {
 public:
  SoundRing() = default;
  ~SoundRing();
  SoundRing(const SoundRing&) = delete;
  SoundRing& operator=(const SoundRing&) = delete;

  // Makes the buffer on `device` at its rate. False (and no sound) when the device
  // cannot mix that rate: the pictures then play silently.
  bool Create(AudioDevice* device);
  // Frees the buffer.
  void Release();
  bool Active() const { return buffer_ != nullptr; }
  // The device's rate; 0 without a buffer.
  int Rate() const { return rate_; }
  // The frames the buffer holds; and how far ahead of the play cursor sound is written.
  int64_t RingFrames() const;
  int64_t LeadFrames() const;

  // The stream's clock jumped (it starts to run): the play cursor is put back in step at
  // the next pump.
  void Unmap() { mapping_.mapped = false; }
  // Follows the play cursor, puts it back in step with the clock at `now` when it
  // drifted beyond the tolerance (or was never mapped), and writes the queued sound
  // ahead of it as far as it is decoded (taking it under `lock`), silence where the file
  // has none (yet), and silence beyond.
  void Pump(StreamTime now, SoundQueue& queue, std::mutex& lock);
  // Forgets the queued sound that can no longer be heard at `now` (under the lock).
  void ForgetHeard(SoundQueue& queue, StreamTime now) const;
  // Whether all of the stream's sound has been heard by `now` (under the lock).
  bool Heard(const SoundQueue& queue, StreamTime now) const;
  // Whether the queued sound reaches as far as a pump at `now` writes it (under the lock).
  bool Ready(const SoundQueue& queue, StreamTime now) const;

  void Play();
  void Stop();

 private:
  void Write(int64_t first, int64_t frames, const int16_t* samples);
  void FollowCursor(int64_t nowFrame);

  // Where the ring stands against the stream's frame indices.
  struct Mapping {
    bool mapped = false;
    int64_t cursorFrame = 0;  // the stream's frame at the play cursor
    int64_t cursorPos = 0;    // the play cursor, in ring frames
    int64_t realEnd = 0;      // the stream's sound is written up to here
    int64_t silenceEnd = 0;   // silence is written ahead up to here
  };

  SoundBuffer* buffer_ = nullptr;
  int rate_ = 0;
  Mapping mapping_;
  std::vector<int16_t> scratch_;
};

}  // namespace Vorn2DEngine::platform::videoclock
