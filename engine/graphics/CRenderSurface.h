#pragma once
#include "../core/Types.h"
#include "SurfaceDescription.h"

namespace Vorn2DEngine {

// An off-screen surface with its own view offset, composed onto the back buffer.
class CRenderSurface {
 public:
  /// Makes a render surface without a picture, at view offset and screen position (0, 0).
  CRenderSurface();
  /// Releases the clipper, then the surface, each when present.
  virtual ~CRenderSurface();
  /// Sets the view offset (`viewX`, `viewY`): a point (x, y) drawn on the surface lands on
  /// its pixel (x - viewX, y - viewY), truncated. True.
  virtual bool SetViewOffset(float x, float y);
  /// Sets where `DrawRenderSurface` puts the surface on the back buffer (`screenX`,
  /// `screenY`). True.
  virtual bool SetScreenPosition(float x, float y);
  /// (Re)makes the surface and its clipper at `width` x `height`, dropping the old picture.
  /// False, with the failed step in the log, when the graphic system has no display or the
  /// surface or clipper cannot be made.
  virtual bool Create(float width, float height);

  /// The render surface's slot in the graphic system's table.
  int index;
  /// The view offset (`SetViewOffset`).
  float viewX, viewY;
  /// Where `DrawRenderSurface` puts it on the back buffer (`SetScreenPosition`).
  float screenX, screenY;
  /// Its size in pixels (`Create`).
  float width, height;
  /// The off-screen surface, owned; null before `Create`.
  platform::Surface* surface;
  /// The surface's clipper, owned; null before `Create`.
  platform::Clipper* clipper;
  /// The description the surface was made from.
  SurfaceDescription surfaceDesc;

 private:
  friend class CGraphicSystem;
  CGraphicSystem* owner_;  // whose display its surface is made on
};

}  // namespace Vorn2DEngine
