#include "CSoundBuffer.h"

#include "../platform/SoundBuffer.h"
#include "PlayStatus.h"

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
  if (!UpdateStatus()) return false;  // raises SoundStarted: the flag is 0 and it plays
  playing = 1;
  return true;
}

bool CSoundBuffer::Stop() {
  // Cleared first, so that a stopped sound never counts as finished.
  playing = 0;
  return buffer && buffer->Stop();
}

bool CSoundBuffer::UpdateStatus() { return sound_status::Report(buffer, &playing, this, slot); }

}  // namespace Vorn2DEngine
