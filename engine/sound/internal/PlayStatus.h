#pragma once
// What sound effects and music streams share: reading a buffer's play status and
// turning a change of it into the start and end events.
#include "../../core/Types.h"

namespace Vorn2DEngine::sound_status {

// True when the platform reports the buffer playing, once or looping; a failed status
// read counts as not playing.
bool IsPlaying(platform::SoundBuffer* buffer);

// Reads the buffer's status (false when that fails) and compares it with the playing
// flag: playing while the flag is 0 sets it and raises `started`, not playing while it
// is 1 clears it and raises `finished`, for the slot of the root's table that holds the
// object (`ownSlot` when the root's sound system does not hold it). Nothing of the
// object is touched after its event, which the game's handler may delete; `raised`, when
// given, tells whether an event was raised.
bool RaiseStatusEvents(platform::SoundBuffer* buffer, unsigned char* flag, const CSoundBuffer* sound, int ownSlot,
                       bool* raised = nullptr);
bool RaiseStatusEvents(platform::SoundBuffer* buffer, unsigned char* flag, const CMusicStream* stream, int ownSlot);

// Raises MusicStarted and then MusicFinished for a stream that played from its start to
// its end between two updates. Nothing of the stream is touched after the first event.
void RaiseStartAndEnd(const CMusicStream* stream, int ownSlot);

}  // namespace Vorn2DEngine::sound_status
