#include "CSoundSystem.h"

namespace Vorn2DEngine {

CSoundSystem::CSoundSystem() : directSound(nullptr) {
  for (CSoundBuffer*& s : sounds) s = nullptr;
  for (CMusicStream*& m : music) m = nullptr;
}
CSoundSystem::~CSoundSystem() {}
bool CSoundSystem::Deinit() { return true; }
bool CSoundSystem::Init(WindowHandle) { return true; }
bool CSoundSystem::CountSounds(int* count) {
  int n = 0;
  for (CSoundBuffer* s : sounds) n += s != nullptr;
  *count = n;
  return true;
}
bool CSoundSystem::CountMusic(int* count) {
  int n = 0;
  for (CMusicStream* m : music) n += m != nullptr;
  *count = n;
  return true;
}
bool CSoundSystem::LoadSound(int, char*) { return false; }
bool CSoundSystem::DeleteSound(int) { return false; }
bool CSoundSystem::PlaySound(int, bool) { return false; }
bool CSoundSystem::StopSound(int) { return false; }
bool CSoundSystem::IsSoundPlaying(int, bool*) { return false; }
bool CSoundSystem::LoadMusic(int, char*) { return false; }
bool CSoundSystem::DeleteMusic(int) { return false; }
bool CSoundSystem::PlayMusic(int, bool) { return false; }
bool CSoundSystem::StopMusic(int) { return false; }
bool CSoundSystem::IsMusicPlaying(int, bool*) { return false; }
bool CSoundSystem::IsValidSound(int slot) { return slot >= 0 && slot < kSoundSlots && sounds[slot]; }
bool CSoundSystem::IsValidMusic(int slot) { return slot >= 0 && slot < kMusicSlots && music[slot]; }
bool CSoundSystem::Update() { return true; }

}  // namespace Vorn2DEngine
