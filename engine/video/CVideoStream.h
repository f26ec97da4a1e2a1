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
  CVideoStream();
  // Releases the platform objects the stream made: the media stream (its worker thread
  // is joined), its sample and the frame surface.
  virtual ~CVideoStream();
  virtual bool Play();
  virtual bool Stop();
  virtual bool Update();

  unsigned char playing;
  platform::Surface* surface;
  platform::MediaStream* multiMediaStream;
  void* videoStream;
  void* directDrawStream;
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
