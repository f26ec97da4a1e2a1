/*
 * Turns the play state of a platform buffer into start and finish events. The flag the caller
 * keeps holds the last state reported; a status read that disagrees with it updates the flag and
 * raises one event carrying the object's slot number. That number is looked up in the root's sound
 * system at the moment of raising.
 */
#include "PlayStatus.h"

#include "../core/internal/RootAccess.h"
#include "../platform/SoundBuffer.h"
#include "CSoundSystem.h"

namespace Vorn2DEngine::sound_status {
namespace {

// Compares addresses only and never dereferences the object. The caller's own number is the
// fallback for an object that is not in the table.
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
// Nothing of the object is touched once its event was raised: the game's handler may
// delete it. `raised` tells the caller whether that happened.
template <typename SlotOf>
bool Compare(platform::SoundBuffer* buffer, unsigned char* flag, EventType started, EventType finished,
             SlotOf slotOf, bool* raised) {
  if (raised) *raised = false;
  platform::SoundBuffer::State state;
  if (!buffer || !buffer->GetStatus(&state)) return false;
  const bool playing = state != platform::SoundBuffer::State::Stopped;
  // Equal states raise nothing, so repeated polling gives one event per change: flag 0 with a
  // playing buffer sets 1 and raises the start, and the next poll returns here.
  if (playing == (*flag != 0)) return true;
  *flag = playing ? 1 : 0;
  if (raised) *raised = true;
  RaiseEvent(playing ? started : finished, slotOf(), 0);
  return true;
}

}  // namespace

bool IsPlaying(platform::SoundBuffer* buffer) {
  platform::SoundBuffer::State state = platform::SoundBuffer::State::Stopped;
  return buffer && buffer->GetStatus(&state) && state != platform::SoundBuffer::State::Stopped;
}

bool Report(platform::SoundBuffer* buffer, unsigned char* flag, const CSoundBuffer* sound, int ownSlot,
            bool* raised) {
  return Compare(
      buffer, flag, SoundStarted, SoundFinished,
      [&] {
        CSoundSystem* system = RootSoundSystem();
        return system ? SlotIn(system->sounds, sound, ownSlot) : ownSlot;
      },
      raised);
}

bool Report(platform::SoundBuffer* buffer, unsigned char* flag, const CMusicStream* stream, int ownSlot) {
  return Compare(
      buffer, flag, MusicStarted, MusicFinished, [&] { return MusicSlot(stream, ownSlot); }, nullptr);
}

void ReportStartAndEnd(const CMusicStream* stream, int ownSlot) {
  // Resolved once, before either event, because the handler of the first may delete the stream.
  const int slot = MusicSlot(stream, ownSlot);
  RaiseEvent(MusicStarted, slot, 0);
  RaiseEvent(MusicFinished, slot, 0);
}

}  // namespace Vorn2DEngine::sound_status
