#include "CRenderSurface.h"

#include <cstring>

namespace Vorn2DEngine {

CRenderSurface::CRenderSurface()
    : index(0), viewX(0), viewY(0), screenX(0), screenY(0), width(0), height(0),
      surface(nullptr), clipper(nullptr) {
  std::memset(&surfaceDesc, 0, sizeof(surfaceDesc));
}
CRenderSurface::~CRenderSurface() {}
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
  width = w;
  height = h;
  return false;
}

}  // namespace Vorn2DEngine
