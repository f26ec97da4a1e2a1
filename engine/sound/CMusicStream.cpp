#include "CMusicStream.h"

#include <vorbis/vorbisfile.h>

#include <cstring>
#include <new>

#include "../platform/SoundBuffer.h"
#include "internal/PlayStatus.h"

namespace Vorn2DEngine {

CMusicStream::CMusicStream()
    : slot(0),
      playing(0),
      decoder(nullptr),
      streamInfo(nullptr),
      buffer(nullptr),
      lastHalf(0),
      endReached(false),
      stopPending(false),
      endOffset(0),
      ended(false) {}

CMusicStream::~CMusicStream() {
  if (buffer) {
    buffer->Stop();
    delete buffer;
    buffer = nullptr;
  }
  if (decoder) {
    ov_clear(decoder);  // closes the file too
    delete decoder;
    decoder = nullptr;
  }
  streamInfo = nullptr;
}

bool CMusicStream::Load(platform::AudioDevice* device, std::FILE* file) {
  decoder = new (std::nothrow) OggVorbis_File();
  if (!decoder || ov_open(file, decoder, nullptr, 0) != 0) {
    delete decoder;
    decoder = nullptr;
    std::fclose(file);
    return false;
  }
  streamInfo = ov_info(decoder, -1);
  if (!streamInfo || streamInfo->channels <= 0) return false;

  platform::SampleFormat format;
  format.encoding = platform::SampleFormat::kPcm;
  format.channels = static_cast<unsigned>(streamInfo->channels);
  format.rate = static_cast<unsigned>(streamInfo->rate);
  format.bitsPerSample = 16;
  format.blockAlign = format.channels * 2;
  buffer = device->CreateBuffer(format, kBufferBytes);
  if (!buffer) return false;

  platform::SoundBuffer::Region first, second;
  if (!buffer->Lock(0, kBufferBytes, &first, &second, true)) return false;  // all of it is written
  Fill(first.data, first.bytes, 0);
  if (!buffer->Unlock(first, second)) return false;
  lastHalf = 0;
  stopPending = false;
  NoteCursorHalf(0);
  return true;
}

void CMusicStream::Fill(uint8_t* region, uint32_t bytes, uint32_t offset) {
  uint32_t filled = 0;
  long got = 1;
  while (filled < bytes) {
    int bitstream = 0;
    got = ov_read(decoder, reinterpret_cast<char*>(region + filled), static_cast<int>(bytes - filled),
                  0 /* little-endian */, 2 /* 16-bit */, 1 /* signed */, &bitstream);
    if (got <= 0) break;  // the end of the stream, or a decoding error: the fill ends
    filled += static_cast<uint32_t>(got);
  }
  // Nothing stale is ever heard: what was not decoded is silence.
  std::memset(region + filled, 0, bytes - filled);
  if (got == 0 && !endReached) {
    endReached = true;
    endOffset = offset + filled;
  }
}

// Arms the stop at the end once the cursor plays the half that holds it.
void CMusicStream::NoteCursorHalf(int half) {
  if (endReached && !ended && half == EndHalf()) stopPending = true;
}

bool CMusicStream::Play(bool /*loop*/) {
  // MusicStarted follows from the next update that sees the buffer playing.
  playing = 0;
  if (!buffer || ended) return false;
  return buffer->Play(true);
}

bool CMusicStream::Stop() {
  // Cleared first, so that a stop by the game never counts as the end of the track.
  playing = 0;
  return buffer && buffer->Stop();
}

bool CMusicStream::Update() {
  if (!buffer) return false;
  uint32_t cursor = 0;
  if (!buffer->GetPosition(&cursor)) return false;
  const int current = cursor >= kHalfBytes ? 1 : 0;
  // Whether this update stops the buffer at the end of the track while it plays.
  bool stoppedPlaying = false;
  auto stopAtEnd = [&] {
    stoppedPlaying = sound_status::IsPlaying(buffer);
    buffer->Stop();
    ended = true;
  };

  if (current != lastHalf) {
    // The cursor has left the half that held the end: all of the track has been heard.
    if (stopPending && !ended) stopAtEnd();
    platform::SoundBuffer::Region first, second;
    if (!buffer->Lock(static_cast<uint32_t>(lastHalf) * kHalfBytes, kHalfBytes, &first, &second, true)) {
      return false;
    }
    Fill(first.data, first.bytes, static_cast<uint32_t>(lastHalf) * kHalfBytes);
    if (!buffer->Unlock(first, second)) return false;
    lastHalf = current;
    NoteCursorHalf(current);
  }
  // The cursor has reached the last decoded sample.
  if (stopPending && !ended && current == EndHalf() && cursor >= endOffset) stopAtEnd();

  if (stoppedPlaying && playing == 0) {
    // Played from PlayMusic (or a resume) to its end before any update saw it playing:
    // this update found it playing and stopped it, so it raises both events.
    sound_status::RaiseStartAndEnd(this, slot);
    return true;
  }
  return sound_status::RaiseStatusEvents(buffer, &playing, this, slot);
}

}  // namespace Vorn2DEngine
