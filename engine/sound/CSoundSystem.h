/*
 * Gives the engine slot-numbered sound effects and streamed music on one audio device. Init has to
 * succeed before any slot operation can, and Deinit must run before deletion, since the destructor
 * releases nothing. Update, called once a frame, refills the music buffers and raises the start
 * and finish events.
 */
#pragma once
#include "../core/Types.h"

namespace Vorn2DEngine {

// The sound device with 512 sound-effect slots and 512 music slots.
class CSoundSystem {
 public:
  enum { kSoundSlots = 512, kMusicSlots = 512 };

  CSoundSystem();
  virtual ~CSoundSystem();
  virtual bool Deinit();
  virtual bool Init(WindowHandle window);
  // Without a device the count is still written, but the result is false.
  virtual bool CountSounds(int* count);
  virtual bool CountMusic(int* count);
  virtual bool LoadSound(int slot, char* file);
  virtual bool DeleteSound(int slot);
  virtual bool PlaySound(int slot, bool loop);
  virtual bool StopSound(int slot);
  virtual bool IsSoundPlaying(int slot, bool* playing);
  virtual bool LoadMusic(int slot, char* file);
  virtual bool DeleteMusic(int slot);
  virtual bool PlayMusic(int slot, bool loop);
  virtual bool StopMusic(int slot);
  virtual bool IsMusicPlaying(int slot, bool* playing);
  virtual bool IsValidSound(int slot);
  virtual bool IsValidMusic(int slot);
  virtual bool Update();

  CSoundBuffer* sounds[kSoundSlots];
  CMusicStream* music[kMusicSlots];
  platform::AudioDevice* directSound;
};

}  // namespace Vorn2DEngine
