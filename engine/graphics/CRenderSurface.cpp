/*
 * Holds an off-screen surface and the float offsets that CGraphicSystem reads at draw time. The
 * setters only store numbers, so they touch no pixels and their values survive a later Create,
 * which replaces surface and clipper.
 */
#include "CRenderSurface.h"

#include <cstring>

#include "../common/Numbers.h"
#include "../core/internal/RootAccess.h"
#include "CGraphicSystem.h"
#include "internal/Surfaces.h"

namespace Vorn2DEngine {
namespace {

// The surface and its clipper go; the description and the floats stay.
void ReleaseSurface(CRenderSurface& rs) {
  delete rs.clipper;
  rs.clipper = nullptr;
  delete rs.surface;
  rs.surface = nullptr;
}

}  // namespace

CRenderSurface::CRenderSurface()
    : index(0), viewX(0), viewY(0), screenX(0), screenY(0), width(0), height(0),
      surface(nullptr), clipper(nullptr), owner_(nullptr) {
  std::memset(&surfaceDesc, 0, sizeof(surfaceDesc));
}

CRenderSurface::~CRenderSurface() { ReleaseSurface(*this); }

bool CRenderSurface::SetViewOffset(float x, float y) {
  viewX = x;
  viewY = y;
  return true;
}

bool CRenderSurface::SetScreenPosition(float x, float y) {
  screenX = x;
  screenY = y;
  return true;
}

bool CRenderSurface::Create(float w, float h) {
  // Stored unrounded, even if a later step fails: width 640.5 gives a 640-pixel surface, but at
  // screenX 0.5 DrawRenderSurface stretches it to right edge 641.
  width = w;
  height = h;
  ReleaseSurface(*this);

  const int pw = internal::SaturateToInt(w), ph = internal::SaturateToInt(h);
  graphics::DescribeOffscreen(surfaceDesc, pw, ph);
  CGraphicSystem* gs = graphics::MadeBy(owner_);
  platform::Display* display = gs ? gs->directDraw : nullptr;
  if (display) surface = display->CreateSurface(pw, ph, graphics::kColourKey);
  if (!surface) {
    LogLine("Failed to create DirectDraw surface");
    return false;
  }
  // If this fails, the new surface stays and can still be drawn; the next Create or the destructor
  // frees it.
  return graphics::AttachClipper(display, surface, pw, ph, &clipper);
}

}  // namespace Vorn2DEngine
