#pragma once
#include "../core/Types.h"

namespace Vorn2DEngine {

// One sound effect: the whole sample data of a WAV file in one platform sound buffer,
// played from memory once or looping.
class CSoundBuffer {
 public:
  CSoundBuffer();
  // Stops the platform buffer and releases it, if there is one; raises no event.
  virtual ~CSoundBuffer();
  virtual bool Play(bool loop);
  virtual bool Stop();
  // Compares the platform's play status with the playing flag and raises SoundStarted
  // or SoundFinished when they differ.
  virtual bool UpdateStatus();

  int slot;               // its own slot number in the sound table
  unsigned char playing;  // 1 while the engine counts the sound as playing
  platform::SoundBuffer* buffer;
};

}  // namespace Vorn2DEngine
