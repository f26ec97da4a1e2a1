#include "CGraphicSystem.h"

#include <cstring>

#include "CRenderSurface.h"
#include "CTexture.h"

namespace Vorn2DEngine {

CGraphicSystem::CGraphicSystem()
    : directDraw(nullptr), clipper(nullptr), primary(nullptr), backBuffer(nullptr), font(nullptr) {
  for (CTexture*& t : textures) t = nullptr;
  for (CRenderSurface*& r : renderSurfaces) r = nullptr;
  std::memset(&surfaceDesc, 0, sizeof(surfaceDesc));
}

CGraphicSystem::~CGraphicSystem() {}

bool CGraphicSystem::Deinit() {
  for (CTexture*& t : textures) {
    delete t;
    t = nullptr;
  }
  for (CRenderSurface*& r : renderSurfaces) {
    delete r;
    r = nullptr;
  }
  return true;
}

bool CGraphicSystem::Init(WindowHandle, int, int, int) { return true; }

bool CGraphicSystem::GetTextureCount(int* count) {
  int n = 0;
  for (CTexture* t : textures) n += t != nullptr;
  *count = n;
  return true;
}

bool CGraphicSystem::GetRenderSurfaceCount(int* count) {
  int n = 0;
  for (CRenderSurface* r : renderSurfaces) n += r != nullptr;
  *count = n;
  return true;
}

bool CGraphicSystem::Clear(unsigned int, int) { return false; }
bool CGraphicSystem::Flip() { return false; }
bool CGraphicSystem::DrawPixel(int, int, unsigned int, int) { return false; }
bool CGraphicSystem::FillRect(int, int, int, int, unsigned int, int) { return false; }
bool CGraphicSystem::DrawLine(int, int, int, int, int, ColourRef, int) { return false; }
bool CGraphicSystem::DrawText(const char*, int, int, ColourRef, bool, int) { return false; }
bool CGraphicSystem::DrawTextInBox(const char*, int, int, int, int, ColourRef, int) { return false; }
bool CGraphicSystem::LoadTexture(int, char*, int, int) { return false; }
bool CGraphicSystem::FreeTexture(int) { return false; }
bool CGraphicSystem::TextureReserved(unsigned int, unsigned int) { return true; }
bool CGraphicSystem::DrawTexture(int, int, int, int, int, int) { return false; }
bool CGraphicSystem::DrawMap(int, bool, int) { return false; }
bool CGraphicSystem::CreateRenderSurface(int) { return false; }
bool CGraphicSystem::FreeRenderSurface(int) { return false; }
bool CGraphicSystem::DrawRenderSurface(int) { return false; }
bool CGraphicSystem::DrawVideo(int, int, int, int, int, int) { return false; }

bool CGraphicSystem::IsRenderSurfaceValid(int slot) {
  return slot >= 0 && slot < kRenderSurfaceSlots && renderSurfaces[slot] != nullptr;
}

bool CGraphicSystem::IsTextureValid(int slot) {
  return slot >= 0 && slot < kTextureSlots && textures[slot] != nullptr;
}

}  // namespace Vorn2DEngine
