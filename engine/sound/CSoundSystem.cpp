// The sound system: 512 sound-effect slots (WAV files) and 512 music slots (Ogg Vorbis
// streams) played on one sound device (mixer/AudioDevice.h: the engine's own mixer on
// the build's audio output). Loaders find their files through the packs. It raises the
// sound and music events from Update, once a frame. Without a device (Init failed)
// every slot operation fails while Update and Deinit still succeed.
#include "CSoundSystem.h"

#include <cstdio>
#include <new>

#include "../common/RegularFile.h"
#include "../common/SlotTable.h"
#include "../core/internal/DeletionWatch.h"
#include "../core/internal/RootAccess.h"
#include "../mixer/AudioDevice.h"
#include "../mixer/SoundBuffer.h"
#include "../packs/internal/ResourcePath.h"
#include "CMusicStream.h"
#include "CSoundBuffer.h"
#include "internal/CWaveFile.h"
#include "internal/PlayStatus.h"
#include "internal/WaveSamples.h"

namespace Vorn2DEngine {
namespace {

constexpr size_t kNameChars = 260;

// The slot operations of both tables (sound effects and music), written once. `valid`
// is the table's own validity test (IsValidSound or IsValidMusic).

// Makes the object in a free slot and loads it; the object stands in its slot (which
// it knows) while it loads, and is released again when `load` fails. The game's name
// is never changed; a pack's copy comes before the file on disk.
template <typename T, int N, typename Load>
bool LoadIntoSlot(const platform::AudioDevice* device, T* (&table)[N], int slot, const char* file, Load load) {
  if (!device || !internal::Vacant(table, slot)) return false;
  char path[kNameChars];
  internal::ResourcePath(file, path);
  T* entry = new (std::nothrow) T();
  if (!entry) return false;
  table[slot] = entry;
  entry->slot = slot;
  if (load(*entry, path)) return true;
  internal::ReleaseSlot(table, slot);
  return false;
}

template <typename T, int N>
bool PlaySlot(bool valid, T* (&table)[N], int slot, bool loop) {
  if (!valid) return false;
  table[slot]->Play(loop);
  return true;
}

template <typename T, int N>
bool StopSlot(bool valid, T* (&table)[N], int slot) {
  if (!valid) return false;
  table[slot]->Stop();
  return true;
}

template <typename T, int N>
bool IsSlotPlaying(bool valid, T* (&table)[N], int slot, bool* playing) {
  if (!valid || !playing) return false;
  *playing = sound_status::IsPlaying(table[slot]->buffer);
  return true;
}

template <typename T, int N>
bool CountSlots(const platform::AudioDevice* device, T* (&table)[N], int* count) {
  if (!count) return false;
  *count = internal::CountOccupied(table);
  return device != nullptr;
}

bool LoadWave(platform::AudioDevice* device, CSoundBuffer& sound, const char* path) {
  CWaveFile wave;
  if (wave.Open(path) >= 0) sound.buffer = internal::LoadWaveSamples(device, wave);
  wave.Close();
  return sound.buffer != nullptr;
}

bool LoadStream(platform::AudioDevice* device, CMusicStream& stream, const char* path) {
  std::FILE* f = platform::OpenRegularFile(path);
  return f && stream.Load(device, f);
}

}  // namespace

CSoundSystem::CSoundSystem() : directSound(nullptr) {
  for (CSoundBuffer*& s : sounds) s = nullptr;
  for (CMusicStream*& m : music) m = nullptr;
}

// Releases nothing: Deinit comes first.
CSoundSystem::~CSoundSystem() { internal::DeletionWatch::Deleted(this); }

bool CSoundSystem::Deinit() {
  internal::ReleaseAll(sounds);
  internal::ReleaseAll(music);
  if (directSound) {
    if (!platform::AudioDevice::Release(directSound)) LogLine("Failed to release DirectSound object");
    directSound = nullptr;
  }
  LogLine("DirectSound deinitialized");
  return true;
}

bool CSoundSystem::Init(WindowHandle window) {
  platform::AudioDevice* device = platform::AudioDevice::Create();
  if (!device) {
    LogFailure("Failed to create DirectSound object", "AudioDevice.Create");
    return false;
  }
  if (!device->Open(window)) {
    LogFailure("Failed to set DirectSound cooperative level", "AudioDevice.Open");
    // Without an open device nothing can play: it is given back at once, and every
    // operation then finds no device.
    platform::AudioDevice::Release(device);
    return false;
  }
  directSound = device;
  LogLine("DirectSound initialized");
  return true;
}

// Each operation for both tables, the sound effects' first.

bool CSoundSystem::CountSounds(int* count) { return CountSlots(directSound, sounds, count); }
bool CSoundSystem::CountMusic(int* count) { return CountSlots(directSound, music, count); }

bool CSoundSystem::LoadSound(int slot, char* file) {
  platform::AudioDevice* device = directSound;
  return LoadIntoSlot(device, sounds, slot, file,
                      [device](CSoundBuffer& sound, const char* path) { return LoadWave(device, sound, path); });
}
bool CSoundSystem::LoadMusic(int slot, char* file) {
  platform::AudioDevice* device = directSound;
  return LoadIntoSlot(device, music, slot, file,
                      [device](CMusicStream& stream, const char* path) { return LoadStream(device, stream, path); });
}

bool CSoundSystem::DeleteSound(int slot) { return IsValidSound(slot) && internal::ReleaseSlot(sounds, slot); }
bool CSoundSystem::DeleteMusic(int slot) { return IsValidMusic(slot) && internal::ReleaseSlot(music, slot); }

bool CSoundSystem::PlaySound(int slot, bool loop) { return PlaySlot(IsValidSound(slot), sounds, slot, loop); }
bool CSoundSystem::PlayMusic(int slot, bool loop) { return PlaySlot(IsValidMusic(slot), music, slot, loop); }

bool CSoundSystem::StopSound(int slot) { return StopSlot(IsValidSound(slot), sounds, slot); }
bool CSoundSystem::StopMusic(int slot) { return StopSlot(IsValidMusic(slot), music, slot); }

bool CSoundSystem::IsSoundPlaying(int slot, bool* playing) {
  return IsSlotPlaying(IsValidSound(slot), sounds, slot, playing);
}
bool CSoundSystem::IsMusicPlaying(int slot, bool* playing) {
  return IsSlotPlaying(IsValidMusic(slot), music, slot, playing);
}

bool CSoundSystem::IsValidSound(int slot) { return directSound && internal::Occupied(sounds, slot); }
bool CSoundSystem::IsValidMusic(int slot) { return directSound && internal::Occupied(music, slot); }

bool CSoundSystem::Update() {
  // Without a device there is nothing to update; the frame loop goes on regardless.
  if (!directSound) return true;
  // A handler of an event raised here may shut the engine down, deleting this system:
  // the pass ends there.
  void* self = this;
  internal::DeletionWatch watch(&self, 1);
  for (int slot = 0; slot < kSoundSlots && self; ++slot) {
    if (sounds[slot]) sounds[slot]->UpdateStatus();
  }
  for (int slot = 0; slot < kMusicSlots && self; ++slot) {
    if (music[slot]) music[slot]->Update();
  }
  return true;
}

}  // namespace Vorn2DEngine
