#pragma once
#include "../core/Types.h"

namespace Vorn2DEngine {

// Up to 512 video files played into surfaces the graphic system can draw.
class CVideoSystem {
 public:
  enum { kVideoSlots = 512 };

  CVideoSystem();
  virtual ~CVideoSystem();
  virtual bool Deinit();
  virtual bool Init();
  virtual bool GetVideoCount(int* count);
  virtual bool LoadVideo(int slot, const char* fileName);
  virtual bool VideoReserved(unsigned int value);
  virtual bool PlayVideo(int slot);
  virtual bool StopVideo(int slot);
  virtual bool VideoReserved2(unsigned int value1, unsigned int value2);
  virtual bool IsVideoValid(int slot);
  virtual bool UpdateVideos();

  CVideoStream* videos[kVideoSlots];
};

}  // namespace Vorn2DEngine
