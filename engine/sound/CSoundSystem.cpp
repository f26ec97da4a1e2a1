#include "CSoundSystem.h"

#include <cstdio>
#include <new>

#include "../core/CLogManager.h"
#include "../core/internal/RootAccess.h"
#include "../packs/ResourcePath.h"
#include "../platform/AudioDevice.h"
#include "../platform/RegularFile.h"
#include "../platform/SoundBuffer.h"
#include "CMusicStream.h"
#include "CSoundBuffer.h"
#include "CWaveFile.h"
#include "PlayStatus.h"
#include "../core/internal/SlotTable.h"

namespace Vorn2DEngine {
namespace {

constexpr size_t kNameChars = 260;

void Log(const char* text) {
  CRoot* root = GetRoot();
  if (root && root->logManager) root->logManager->Log(text);
}

}  // namespace

CSoundSystem::CSoundSystem() : directSound(nullptr) {
  for (CSoundBuffer*& s : sounds) s = nullptr;
  for (CMusicStream*& m : music) m = nullptr;
}

// Releases nothing: Deinit comes first.
CSoundSystem::~CSoundSystem() {}

bool CSoundSystem::Deinit() {
  for (CSoundBuffer*& s : sounds) {
    delete s;
    s = nullptr;
  }
  for (CMusicStream*& m : music) {
    delete m;
    m = nullptr;
  }
  if (directSound) {
    if (!platform::AudioDevice::Release(directSound)) Log("Failed to release DirectSound object");
    directSound = nullptr;
  }
  Log("DirectSound deinitialized");
  return true;
}

bool CSoundSystem::Init(WindowHandle window) {
  platform::AudioDevice* device = platform::AudioDevice::Create();
  if (!device) {
    Log("Failed to create DirectSound object");
    return false;
  }
  if (!device->Open(window)) {
    Log("Failed to set DirectSound cooperative level");
    // Without an open device nothing can play: it is given back at once, and every
    // operation then finds no device.
    platform::AudioDevice::Release(device);
    return false;
  }
  directSound = device;
  Log("DirectSound initialized");
  return true;
}

bool CSoundSystem::CountSounds(int* count) {
  if (!count) return false;
  *count = internal::CountOccupied(sounds);
  return directSound != nullptr;
}

bool CSoundSystem::CountMusic(int* count) {
  if (!count) return false;
  *count = internal::CountOccupied(music);
  return directSound != nullptr;
}

bool CSoundSystem::LoadSound(int slot, char* file) {
  if (!directSound || slot < 0 || slot >= kSoundSlots || sounds[slot]) return false;
  // The game's name is never changed; a pack's copy comes before the file on disk.
  char path[kNameChars];
  internal::ResourcePath(file, path);

  CSoundBuffer* sound = new (std::nothrow) CSoundBuffer();
  if (!sound) return false;
  sounds[slot] = sound;
  sound->slot = slot;

  CWaveFile wave;
  bool loaded = false;
  if (wave.Open(path) >= 0) {
    sound->buffer = directSound->CreateBuffer(wave.GetFormat()->ToSampleFormat(), wave.GetDataSize());
    platform::SoundBuffer::Region first, second;
    if (sound->buffer && sound->buffer->Lock(0, wave.GetDataSize(), &first, &second, true)) {
      uint32_t got = 0;
      const bool read = wave.Rewind() >= 0 && wave.Read(first.data, first.bytes, &got) >= 0;
      loaded = sound->buffer->Unlock(first, second) && read;
    }
  }
  wave.Close();
  if (!loaded) {
    delete sound;
    sounds[slot] = nullptr;
  }
  return loaded;
}

bool CSoundSystem::DeleteSound(int slot) {
  if (!IsValidSound(slot)) return false;
  delete sounds[slot];
  sounds[slot] = nullptr;
  return true;
}

bool CSoundSystem::PlaySound(int slot, bool loop) {
  if (!IsValidSound(slot)) return false;
  sounds[slot]->Play(loop);
  return true;
}

bool CSoundSystem::StopSound(int slot) {
  if (!IsValidSound(slot)) return false;
  sounds[slot]->Stop();
  return true;
}

bool CSoundSystem::IsSoundPlaying(int slot, bool* playing) {
  if (!IsValidSound(slot) || !playing) return false;
  *playing = sound_status::IsPlaying(sounds[slot]->buffer);
  return true;
}

bool CSoundSystem::LoadMusic(int slot, char* file) {
  if (!directSound || slot < 0 || slot >= kMusicSlots || music[slot]) return false;
  // The game's name is never changed; a pack's copy comes before the file on disk.
  char path[kNameChars];
  internal::ResourcePath(file, path);

  CMusicStream* stream = new (std::nothrow) CMusicStream();
  if (!stream) return false;
  music[slot] = stream;
  stream->slot = slot;

  std::FILE* f = platform::OpenRegularFile(path);
  if (!f || !stream->Load(directSound, f)) {
    delete stream;
    music[slot] = nullptr;
    return false;
  }
  return true;
}

bool CSoundSystem::DeleteMusic(int slot) {
  if (!IsValidMusic(slot)) return false;
  delete music[slot];
  music[slot] = nullptr;
  return true;
}

bool CSoundSystem::PlayMusic(int slot, bool loop) {
  if (!IsValidMusic(slot)) return false;
  music[slot]->Play(loop);
  return true;
}

bool CSoundSystem::StopMusic(int slot) {
  if (!IsValidMusic(slot)) return false;
  music[slot]->Stop();
  return true;
}

bool CSoundSystem::IsMusicPlaying(int slot, bool* playing) {
  if (!IsValidMusic(slot) || !playing) return false;
  *playing = sound_status::IsPlaying(music[slot]->buffer);
  return true;
}

bool CSoundSystem::IsValidSound(int slot) {
  return directSound && internal::Occupied(sounds, slot);
}

bool CSoundSystem::IsValidMusic(int slot) {
  return directSound && internal::Occupied(music, slot);
}

bool CSoundSystem::Update() {
  // Without a device there is nothing to update; the frame loop goes on regardless.
  if (!directSound) return true;
  for (CSoundBuffer* s : sounds) {
    if (s) s->UpdateStatus();
  }
  for (CMusicStream* m : music) {
    if (m) m->Update();
  }
  return true;
}

}  // namespace Vorn2DEngine
