#pragma once
#include <cstdint>
#include <cstdio>

#include <vorbis/vorbisfile.h>

#include "../core/Types.h"

namespace Vorn2DEngine {

// One piece of music: an Ogg Vorbis decoder on its file and a looping platform buffer
// of 16-bit PCM used as a ring of two halves. While the buffer plays one half, the other
// is refilled with newly decoded audio at each half switch seen by Update.
class CMusicStream {
 public:
  /// The ring buffer's size in bytes, and that of each of its two halves.
  enum : uint32_t { kBufferBytes = 0xA0000, kHalfBytes = 0x50000 };

  /// Makes a stream without a decoder or buffer.
  CMusicStream();
  /// Stops and releases the platform buffer, if any, and closes the decoder with its file.
  virtual ~CMusicStream();
  /// Starts or resumes the buffer, looping over its two halves; `loop` is not used. False
  /// without a buffer or when the device refuses.
  virtual bool Play(bool loop);
  /// Pauses the buffer. False without a buffer or when the device refuses.
  virtual bool Stop();
  /// The frame's streaming step, called by the sound system's `Update`: refills the half the
  /// play cursor has just left, stops the buffer after the end of the track and raises
  /// `MusicStarted` and `MusicFinished`. A finished track stays silent.
  virtual bool Update();

  /// Its own slot number in the music table.
  int slot;               // its own slot number in the music table
  /// 1 while the engine counts the stream as playing.
  unsigned char playing;  // 1 while the engine counts the stream as playing
  /// The decoder state, owned.
  OggVorbis_File decoder;   // the decoder state, owned; attached to the open file while decoderOpen_
  /// The decoder's record of the current logical stream.
  vorbis_info* streamInfo;  // the decoder's record of the current logical stream
  /// The looping platform buffer, owned; null when none was made.
  platform::SoundBuffer* buffer;
  /// The half the play cursor was in at the last update.
  int lastHalf;      // the half the play cursor was in at the last update
  /// The decoder has given the end of the stream.
  bool endReached;   // the decoder has given the end of the stream
  /// The cursor is playing the half that holds the end of the track.
  bool stopPending;  // the cursor is playing the half that holds the end of the track
  /// Where the decoded track ends in the buffer, once `endReached`.
  uint32_t endOffset;  // where the decoded track ends in the buffer, once endReached
  /// The track has been played to its end and stopped.
  bool ended;        // the track has been played to its end and stopped

  // Opens the decoder on `file` (which it then owns), creates the buffer from the
  // stream's format on `device` and fills it. False on any failure; the file is closed
  // whatever happens.
  bool Load(platform::AudioDevice* device, std::FILE* file);

 private:
  struct Converter;  // turns a later link of a chained stream into the stream's format
  // Decodes up to `bytes` bytes of the stream's format into `out`; what ov_read gives
  // (0 at the end, below 0 on a decoding error) when nothing was decoded.
  long Decode(uint8_t* out, uint32_t bytes);
  // Decodes into `region` until it is full, the stream ends or decoding fails; what is
  // not decoded is silence. `offset` is the region's place in the buffer.
  void Fill(uint8_t* region, uint32_t bytes, uint32_t offset);
  int EndHalf() const { return endOffset >= kHalfBytes ? 1 : 0; }
  void NoteCursorHalf(int half);

  Converter* converter_;  // made when a link of another format is first met
  bool decoderOpen_;      // ov_open succeeded on decoder and ov_clear has not yet run
};

}  // namespace Vorn2DEngine
