#include "CSoundBuffer.h"

#include "../mixer/SoundBuffer.h"
#include "internal/PlayStatus.h"

namespace Vorn2DEngine {

CSoundBuffer::CSoundBuffer() : slot(0), playing(0), buffer(nullptr) {}

CSoundBuffer::~CSoundBuffer() {
  if (buffer) {
    buffer->Stop();
    delete buffer;
    buffer = nullptr;
  }
}

bool CSoundBuffer::Play(bool loop) {
  playing = 0;
  if (!buffer || !buffer->Play(loop)) return false;
  // The status read raises SoundStarted while the sound plays (its flag is 0), after
  // setting the flag. The game's handler of that event may delete this sound, so it is
  // not touched again once the event was raised.
  bool raised = false;
  if (!sound_status::RaiseStatusEvents(buffer, &playing, this, slot, &raised)) return false;
  if (!raised) playing = 1;
  return true;
}

bool CSoundBuffer::Stop() {
  // Cleared first, so that a stopped sound never counts as finished.
  playing = 0;
  return buffer && buffer->Stop();
}

bool CSoundBuffer::UpdateStatus() { return sound_status::RaiseStatusEvents(buffer, &playing, this, slot); }

}  // namespace Vorn2DEngine
