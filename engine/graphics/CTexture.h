#pragma once
#include "../core/Types.h"

namespace Vorn2DEngine {

// A bitmap loaded into an off-screen surface of the caller's size.
class CTexture {
 public:
  CTexture();
  virtual ~CTexture();
  virtual bool Reload();

  int index;
  platform::Surface* surface;
  int width;
  int height;
  char fileName[260];

 private:
  friend class CGraphicSystem;
  bool Discard();  // drops the surface after a failed reload; false

  // The graphic system that loaded it, and the file its loader really opened (the
  // extracted copy, or the name as the caller gave it), which Reload reads again.
  CGraphicSystem* owner_;
  char sourcePath_[260];
};

}  // namespace Vorn2DEngine
