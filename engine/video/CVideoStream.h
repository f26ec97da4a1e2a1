#pragma once
#include "../core/Types.h"

namespace Vorn2DEngine {

// One video file rendering its frames into an off-screen surface.
class CVideoStream {
 public:
  CVideoStream();
  virtual ~CVideoStream();
  virtual bool Play();
  virtual bool Stop();
  virtual bool Update();

  unsigned char playing;
  platform::Surface* surface;
  platform::MediaStream* multiMediaStream;
  void* videoStream;
  void* directDrawStream;
  void* sample;
};

}  // namespace Vorn2DEngine
