#pragma once
#include <cstdint>

#include "../core/Types.h"

namespace Vorn2DEngine {

namespace platform {
class VideoStream;
class VideoSample;
}  // namespace platform

// One video file rendering its frames into an off-screen surface.
class CVideoStream {
 public:
  /// Makes a stream that holds nothing; `playing` 0.
  CVideoStream();
  /// Releases the platform objects the stream made: the media stream (its worker thread
  /// is joined), its sample and the frame surface.
  virtual ~CVideoStream();
  /// Runs the stream and shows its first frame; `VideoStarted` is raised. False when the
  /// stream never opened, has no sample, or its update fails.
  virtual bool Play();
  /// Clears `playing` and stops the stream, so no `VideoStopped` follows. False when it never
  /// opened or stopping fails.
  virtual bool Stop();
  /// Asks for the next frame and raises `VideoStarted` when the stream runs while `playing`
  /// is 0, `VideoStopped` when it stopped by itself (its end) or its frames stopped coming.
  /// False without a sample or when the stream's state cannot be read.
  virtual bool Update();

  /// 1 while the stream runs and its frames advance, as last seen by `Update`.
  unsigned char playing;
  /// The surface the frames are rendered into; `DrawVideo` draws it.
  platform::Surface* surface;
  /// The media stream on the file, owned; null until the file opened.
  platform::MediaStream* multiMediaStream;
  /// The media stream's video stream.
  void* videoStream;
  /// The same stream's surface interface, which made the sample.
  void* directDrawStream;
  /// The sample the frames are decoded into; owned by the media stream.
  platform::VideoSample* sample;  // owned by the media stream

 private:
  friend class CVideoSystem;
  // The loading steps after the stream took its slot; false at the first that fails.
  bool Open(const char* path);
  bool RaiseForSlots(int type);  // false when a handler deleted the stream

  int64_t endSeen_;     // the sample's end time at the last look
  int64_t advancedAt_;  // the stream time it last changed, or Play ran
};

}  // namespace Vorn2DEngine
