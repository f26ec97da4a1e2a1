#pragma once
#include "../core/Types.h"
#include "SurfaceDescription.h"

namespace Vorn2DEngine {

// An off-screen surface with its own view offset, composed onto the back buffer.
class CRenderSurface {
 public:
  CRenderSurface();
  virtual ~CRenderSurface();
  virtual bool SetViewOffset(float x, float y);
  virtual bool SetScreenPosition(float x, float y);
  virtual bool Create(float width, float height);

  int index;
  float viewX, viewY;
  float screenX, screenY;
  float width, height;
  platform::Surface* surface;
  platform::Clipper* clipper;
  SurfaceDescription surfaceDesc;

 private:
  friend class CGraphicSystem;
  CGraphicSystem* owner_;  // whose display its surface is made on
};

}  // namespace Vorn2DEngine
