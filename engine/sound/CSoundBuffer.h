#pragma once
#include "../core/Types.h"

namespace Vorn2DEngine {

// One sound effect: the whole sample data of a WAV file in one platform sound buffer,
// played from memory once or looping.
class CSoundBuffer {
 public:
  /// Makes a sound without a buffer.
  CSoundBuffer();
  /// Stops the platform buffer and releases it, if there is one; raises no event.
  virtual ~CSoundBuffer();
  /// Plays the buffer from its start, once or looping, and raises `SoundStarted` for its slot.
  /// False without a buffer or when the device refuses.
  virtual bool Play(bool loop);
  /// Stops the buffer. False without a buffer or when the device refuses.
  virtual bool Stop();
  /// Compares the device's play status with `playing` and raises `SoundStarted` or
  /// `SoundFinished` when they differ. False when the status cannot be read.
  virtual bool UpdateStatus();

  /// Its own slot number in the sound table.
  int slot;               // its own slot number in the sound table
  /// 1 while the engine counts the sound as playing.
  unsigned char playing;  // 1 while the engine counts the sound as playing
  /// The platform sound buffer holding the samples, owned; null when none was made.
  platform::SoundBuffer* buffer;
};

}  // namespace Vorn2DEngine
