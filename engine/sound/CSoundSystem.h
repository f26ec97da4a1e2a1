#pragma once
#include "../core/Types.h"

namespace Vorn2DEngine {

// The sound device with 512 sound-effect slots and 512 music slots.
class CSoundSystem {
 public:
  /// Sound slots 0 to 511, music slots 0 to 511.
  enum { kSoundSlots = 512, kMusicSlots = 512 };

  /// Makes a sound system without a device and with every slot empty.
  CSoundSystem();
  /// Releases nothing: the root calls `Deinit` first.
  virtual ~CSoundSystem();
  /// Deletes every sound and music stream (stopping them, without events) and releases the
  /// device; "DirectSound deinitialized" in the log. True.
  virtual bool Deinit();
  /// Opens the sound device. False, with "Failed to create DirectSound object" or "Failed to
  /// set DirectSound cooperative level" in the log; the game then runs silently (loading and
  /// playing return false).
  virtual bool Init(WindowHandle window);
  /// Writes the number of occupied sound slots to `count`. True.
  virtual bool CountSounds(int* count);
  /// Writes the number of occupied music slots to `count`. True.
  virtual bool CountMusic(int* count);
  /// Reads the WAV file whole into a sound of `slot` (PCM of 8, 16, 24 or 32 bits or 32-bit
  /// floats, mono or stereo, 100 to 200,000 Hz). `file` goes through the pack manager's
  /// `ExtractFile` first, which may rewrite the buffer (260 characters). False when there is
  /// no device, the slot is outside 0 to 511 or occupied, or the file is missing or damaged;
  /// the slot is then left empty.
  virtual bool LoadSound(int slot, char* file);
  /// Stops and deletes the sound of `slot` and empties it. False when the slot is not valid.
  virtual bool DeleteSound(int slot);
  /// Plays the sound from its start, once or looping when `loop`; raises `SoundStarted`, and
  /// `SoundFinished` from `Update` when a sound played once reaches its end. True for any
  /// valid slot, whatever the device answers; false otherwise.
  virtual bool PlaySound(int slot, bool loop);
  /// Stops the sound. True for any valid slot; false otherwise.
  virtual bool StopSound(int slot);
  /// Writes to `playing` whether the device reports the sound playing. False when the slot is
  /// not valid.
  virtual bool IsSoundPlaying(int slot, bool* playing);
  /// Opens the Ogg Vorbis file (a chained one plays all its links) as a stream of `slot` and
  /// decodes its first part; `file` goes through `ExtractFile` as for sounds. False when
  /// there is no device, the slot is outside 0 to 511 or occupied, or the file cannot be
  /// opened or decoded; the slot is then left empty.
  virtual bool LoadMusic(int slot, char* file);
  /// Stops and deletes the stream of `slot` and empties it. False when the slot is not valid.
  virtual bool DeleteMusic(int slot);
  /// Starts or resumes the stream (`MusicStarted` the next frame); `loop` has no effect, a
  /// track plays once. True for any valid slot, whatever the device answers.
  virtual bool PlayMusic(int slot, bool loop);
  /// Pauses the stream. True for any valid slot, whatever the device answers.
  virtual bool StopMusic(int slot);
  /// Writes to `playing` whether the device reports the stream playing; a failed status read
  /// counts as not playing. False when the slot is not valid.
  virtual bool IsMusicPlaying(int slot, bool* playing);
  /// True exactly when there is a device, 0 <= slot <= 511 and the sound slot is occupied.
  virtual bool IsValidSound(int slot);
  /// True exactly when there is a device, 0 <= slot <= 511 and the music slot is occupied.
  virtual bool IsValidMusic(int slot);
  /// The frame's work: raises `SoundFinished` for sounds that ended, refills the playing
  /// streams and raises `MusicStarted` and `MusicFinished` (a track is finished when its last
  /// sample was heard). True.
  virtual bool Update();

  /// The sounds by slot; null for an empty slot.
  CSoundBuffer* sounds[kSoundSlots];
  /// The music streams by slot; null for an empty slot.
  CMusicStream* music[kMusicSlots];
  platform::AudioDevice* directSound;
};

}  // namespace Vorn2DEngine
