#include "PlayStatus.h"

#include "../core/RootAccess.h"
#include "../platform/SoundBuffer.h"
#include "CSoundSystem.h"

namespace Vorn2DEngine::sound_status {
namespace {

template <typename T, int N>
int SlotIn(T* const (&table)[N], const T* object, int ownSlot) {
  for (int i = 0; i < N; ++i) {
    if (table[i] == object) return i;
  }
  return ownSlot;
}

CSoundSystem* RootSoundSystem() {
  CRoot* root = GetRoot();
  return root ? root->GetSoundSystem() : nullptr;
}

int MusicSlot(const CMusicStream* stream, int ownSlot) {
  CSoundSystem* system = RootSoundSystem();
  return system ? SlotIn(system->music, stream, ownSlot) : ownSlot;
}

// `slotOf` is only asked when an event is raised.
template <typename SlotOf>
bool Compare(platform::SoundBuffer* buffer, unsigned char* flag, EventType started, EventType finished,
             SlotOf slotOf) {
  platform::SoundBuffer::State state;
  if (!buffer || !buffer->GetStatus(&state)) return false;
  const bool playing = state != platform::SoundBuffer::State::Stopped;
  if (playing && *flag == 0) {
    *flag = 1;
    RaiseEvent(started, slotOf(), 0);
  } else if (!playing && *flag == 1) {
    *flag = 0;
    RaiseEvent(finished, slotOf(), 0);
  }
  return true;
}

}  // namespace

bool IsPlaying(platform::SoundBuffer* buffer) {
  platform::SoundBuffer::State state = platform::SoundBuffer::State::Stopped;
  return buffer && buffer->GetStatus(&state) && state != platform::SoundBuffer::State::Stopped;
}

bool Report(platform::SoundBuffer* buffer, unsigned char* flag, const CSoundBuffer* sound, int ownSlot) {
  return Compare(buffer, flag, SoundStarted, SoundFinished, [&] {
    CSoundSystem* system = RootSoundSystem();
    return system ? SlotIn(system->sounds, sound, ownSlot) : ownSlot;
  });
}

bool Report(platform::SoundBuffer* buffer, unsigned char* flag, const CMusicStream* stream, int ownSlot) {
  return Compare(buffer, flag, MusicStarted, MusicFinished, [&] { return MusicSlot(stream, ownSlot); });
}

void ReportStartAndEnd(const CMusicStream* stream, int ownSlot) {
  const int slot = MusicSlot(stream, ownSlot);
  RaiseEvent(MusicStarted, slot, 0);
  RaiseEvent(MusicFinished, slot, 0);
}

}  // namespace Vorn2DEngine::sound_status
