/*
 * Turns a sound buffer's polled state into start and finish events, for sound effects and music
 * alike. Both RaiseStatusEvents overloads pass their event pair to one template, which compares
 * the device's state with the caller's playing flag and updates that flag before raising anything.
 * The slot reported is found by searching the root sound system's tables for the object's address.
 */
#include "PlayStatus.h"

#include "../../core/internal/RootAccess.h"
#include "../../mixer/SoundBuffer.h"
#include "../CSoundSystem.h"

namespace Vorn2DEngine::sound_status {
namespace {

// Compares addresses only and never reads the object.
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

int SlotOf(const CSoundBuffer* sound, int ownSlot) {
  CSoundSystem* system = RootSoundSystem();
  return system ? SlotIn(system->sounds, sound, ownSlot) : ownSlot;
}

int SlotOf(const CMusicStream* stream, int ownSlot) {
  CSoundSystem* system = RootSoundSystem();
  return system ? SlotIn(system->music, stream, ownSlot) : ownSlot;
}

// The slot is only looked up when an event is raised.
// Nothing of the object is touched once its event was raised: the game's handler may
// delete it. `raised` tells the caller whether that happened.
template <typename Object>
bool RaiseOnStatusChange(platform::SoundBuffer* buffer, unsigned char* flag, EventType started,
                         EventType finished, const Object* object, int ownSlot, bool* raised) {
  // Cleared before the status read, so the caller also gets false when that read fails.
  if (raised) *raised = false;
  platform::SoundBuffer::State state;
  if (!buffer || !buffer->GetStatus(&state)) return false;
  const bool playing = state != platform::SoundBuffer::State::Stopped;
  // Agreement raises nothing, so polling each frame reports a change once: flag 1 with a stopped
  // buffer becomes 0 and raises `finished`, and the next poll finds both sides equal.
  if (playing == (*flag != 0)) return true;
  *flag = playing ? 1 : 0;
  if (raised) *raised = true;
  RaiseEvent(playing ? started : finished, SlotOf(object, ownSlot), 0);
  return true;
}

}  // namespace

bool IsPlaying(platform::SoundBuffer* buffer) {
  platform::SoundBuffer::State state = platform::SoundBuffer::State::Stopped;
  return buffer && buffer->GetStatus(&state) && state != platform::SoundBuffer::State::Stopped;
}

bool RaiseStatusEvents(platform::SoundBuffer* buffer, unsigned char* flag, const CSoundBuffer* sound, int ownSlot,
                       bool* raised) {
  return RaiseOnStatusChange(buffer, flag, SoundStarted, SoundFinished, sound, ownSlot, raised);
}

bool RaiseStatusEvents(platform::SoundBuffer* buffer, unsigned char* flag, const CMusicStream* stream, int ownSlot) {
  return RaiseOnStatusChange(buffer, flag, MusicStarted, MusicFinished, stream, ownSlot, nullptr);
}

void RaiseStartAndEnd(const CMusicStream* stream, int ownSlot) {
  // Looked up once, before the first event, because a handler of MusicStarted may delete the
  // stream and empty its slot; both events then carry the same number.
  const int slot = SlotOf(stream, ownSlot);
  RaiseEvent(MusicStarted, slot, 0);
  RaiseEvent(MusicFinished, slot, 0);
}

}  // namespace Vorn2DEngine::sound_status
