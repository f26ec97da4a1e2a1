// The graphic system: the display in the game's mode with a flipping back buffer, 512
// render surfaces and 512 colour-keyed textures, and the drawing operations (fills,
// lines, text, texture and surface copies) on the engine's software renderer
// (engine/render, Display.h). It depends on the packs (texture files) and the
// world (maps). Coordinates are computed in 64 bits and clamped; 16 and 32 bits per
// pixel only.
#include "CGraphicSystem.h"

#include <cstring>
#include <memory>
#include <new>

#include "../core/internal/RootAccess.h"
#include "../packs/CPackManager.h"
#include "../render/Canvas.h"
#include "../render/Pen.h"
#include "../render/Text.h"
#include "../platform/Window.h"
#include "../video/CVideoStream.h"
#include "../video/CVideoSystem.h"
#include "../world/CMap.h"
#include "../world/CWorldManager.h"
#include "CRenderSurface.h"
#include "CTexture.h"
#include "internal/Surfaces.h"
#include "../common/Numbers.h"
#include "../common/SlotTable.h"
#include "../common/Strings.h"
#include "../packs/internal/ResourcePath.h"

namespace Vorn2DEngine {

namespace graphics {
bool AttachClipper(platform::Display* display, platform::Surface* surface, int width, int height,
                   platform::Clipper** clipper) {
  *clipper = display->CreateClipper();
  if (!*clipper) {
    LogLine("Failed to create DirectDraw clipper");
    return false;
  }
  if (!(*clipper)->SetClipList(platform::Rect{0, 0, width, height})) {
    LogLine("Failed to set DirectDraw cliplist");
    return false;
  }
  if (!surface->SetClipper(*clipper)) {
    LogLine("Failed to set DirectDraw clipper");
    return false;
  }
  return true;
}

CGraphicSystem* MadeBy(CGraphicSystem* owner) {
  if (owner) return owner;
  CRoot* root = GetRoot();
  return root ? root->graphicSystem : nullptr;
}
}  // namespace graphics

namespace {

using graphics::ClampCoordinate;
using graphics::MakeRect;
using graphics::RestoreIfLost;

// The target of a drawing operation and its view offset, truncated toward zero.
struct Target {
  platform::Surface* surface = nullptr;
  long long vx = 0, vy = 0;
};

// Which lost surfaces an operation restores before it draws: the render surface it
// draws into, or also the primary and then the back buffer when it draws into those.
enum class Restore { RenderSurface, Any };

// Negative: the back buffer. 0..511: that render surface. False for an invalid slot or
// a missing surface.
bool SelectTarget(CGraphicSystem& gs, int surface, Restore restore, Target* t) {
  if (surface < 0) {
    if (restore == Restore::Any) {
      RestoreIfLost(gs.primary);
      RestoreIfLost(gs.backBuffer);
    }
    t->surface = gs.backBuffer;
  } else {
    if (!gs.IsRenderSurfaceValid(surface)) return false;
    CRenderSurface* rs = gs.renderSurfaces[surface];
    RestoreIfLost(rs->surface);
    t->surface = rs->surface;
    t->vx = internal::SaturateToInt(rs->viewX);
    t->vy = internal::SaturateToInt(rs->viewY);
  }
  return t->surface != nullptr;
}

}  // namespace

CGraphicSystem::CGraphicSystem()
    : directDraw(nullptr), clipper(nullptr), primary(nullptr), backBuffer(nullptr), font(nullptr) {
  for (CTexture*& t : textures) t = nullptr;
  for (CRenderSurface*& r : renderSurfaces) r = nullptr;
  std::memset(&surfaceDesc, 0, sizeof(surfaceDesc));
}

// Releases nothing: Deinit does.
CGraphicSystem::~CGraphicSystem() {}

bool CGraphicSystem::Deinit() {
  internal::ReleaseAll(textures);
  internal::ReleaseAll(renderSurfaces);
  delete clipper;
  clipper = nullptr;
  delete backBuffer;
  backBuffer = nullptr;
  delete primary;
  primary = nullptr;
  delete directDraw;
  directDraw = nullptr;
  delete font;
  font = nullptr;
  LogLine("DirectDraw deinitialized");
  return true;
}

bool CGraphicSystem::Init(WindowHandle window, int width, int height, int bitsPerPixel) {
  directDraw = platform::Display::Create();
  if (!directDraw) {
    LogLine("Failed to create DirectDraw object");
    return false;
  }
  if (!directDraw->SetCooperativeLevel(static_cast<platform::Window*>(window))) {
    LogFailure("Failed to set DirectDraw cooperative level", "Display.SetCooperativeLevel");
    return false;
  }
  if (!directDraw->SetMode(width, height, bitsPerPixel)) {
    LogFailure("Failed to set DirectDraw display mode", "Display.SetMode");
    return false;
  }

  std::memset(&surfaceDesc, 0, sizeof(surfaceDesc));
  surfaceDesc.size = sizeof(SurfaceDescription);
  surfaceDesc.flags = 0x21;  // caps, back-buffer count
  surfaceDesc.caps = 0x218;  // primary surface, flipping, complex
  surfaceDesc.backBufferCount = 1;
  primary = directDraw->CreatePrimary();
  if (!primary) {
    LogLine("Failed to create DirectDraw front buffer");
    return false;
  }
  backBuffer = primary->GetBackBuffer();
  if (!backBuffer) {
    LogLine("Failed to get DirectDraw back buffer");
    return false;
  }
  if (!graphics::AttachClipper(directDraw, backBuffer, width, height, &clipper)) return false;
  // A missing font is not reported: text then draws nothing.
  font = platform::Font::Create("Hollowmark", 22, 400);
  LogLine("DirectDraw initialized");
  return true;
}

bool CGraphicSystem::GetTextureCount(int* count) {
  if (count) *count = internal::CountOccupied(textures);
  return true;
}

bool CGraphicSystem::GetRenderSurfaceCount(int* count) {
  if (count) *count = internal::CountOccupied(renderSurfaces);
  return true;
}

bool CGraphicSystem::Clear(unsigned int pixelValue, int surface) {
  Target t;
  if (!SelectTarget(*this, surface, Restore::Any, &t)) return false;
  return t.surface->Fill(nullptr, pixelValue);
}

bool CGraphicSystem::Flip() {
  RestoreIfLost(primary);
  RestoreIfLost(backBuffer);
  return primary && primary->Flip();
}

bool CGraphicSystem::DrawPixel(int x, int y, unsigned int pixelValue, int surface) {
  return FillRect(x, y, 1, 1, pixelValue, surface);
}

bool CGraphicSystem::FillRect(int x, int y, int width, int height, unsigned int pixelValue, int surface) {
  Target t;
  if (!SelectTarget(*this, surface, Restore::Any, &t)) return false;
  const long long left = x - t.vx, top = y - t.vy;
  const platform::Rect r = MakeRect(left, top, left + width, top + height);
  return t.surface->Fill(&r, pixelValue);
}

bool CGraphicSystem::DrawLine(int x1, int y1, int x2, int y2, int penWidth, ColourRef colour, int surface) {
  const platform::Pen pen(penWidth, colour);
  Target t;
  if (!SelectTarget(*this, surface, Restore::RenderSurface, &t)) return false;
  platform::Canvas* canvas = t.surface->GetDC();
  if (!canvas) return false;
  pen.DrawLine(*canvas, ClampCoordinate(x1 - t.vx), ClampCoordinate(y1 - t.vy), ClampCoordinate(x2 - t.vx),
               ClampCoordinate(y2 - t.vy));
  t.surface->ReleaseDC(canvas);
  return true;
}

bool CGraphicSystem::DrawText(const char* text, int x, int y, ColourRef colour, bool centred, int surface) {
  Target t;
  if (!SelectTarget(*this, surface, Restore::Any, &t)) return false;
  platform::Canvas* canvas = t.surface->GetDC();
  if (!canvas) return false;
  // The right edge 799 and the bottom edge 599 are fixed target pixels.
  const long long left = x - t.vx, top = y - t.vy;
  const platform::Rect layout =
      centred ? MakeRect(left - 100, top, left + 100, 599) : MakeRect(left, top, 799, 599);
  if (font && text) font->DrawWrapped(*canvas, text, layout, centred, colour);
  t.surface->ReleaseDC(canvas);
  return true;
}

bool CGraphicSystem::DrawTextInBox(const char* text, int x, int y, int width, int height, ColourRef colour,
                                   int surface) {
  Target t;
  if (!SelectTarget(*this, surface, Restore::Any, &t)) return false;
  platform::Canvas* canvas = t.surface->GetDC();
  if (!canvas) return false;
  // Half of a line height of 20 pixels above the box's middle.
  const long long cx = x - t.vx + width / 2, top = y - t.vy + height / 2 - 10;
  if (font && text) font->DrawLineAt(*canvas, text, ClampCoordinate(cx), ClampCoordinate(top), colour);
  t.surface->ReleaseDC(canvas);
  return true;
}

bool CGraphicSystem::LoadTexture(int slot, char* fileName, int width, int height) {
  if (!internal::Vacant(textures, slot) || !fileName) return false;

  // The pack manager upper-cases the name in place and, when a pack holds the file,
  // writes the path of the extracted copy. Without a pack the file is opened under
  // the name the caller gave, which on a case-sensitive file system is the one that
  // exists.
  char original[260];
  internal::CopyBounded(original, fileName);
  CRoot* root = GetRoot();
  CPackManager* packs = root ? root->GetPackManager() : nullptr;
  const bool extracted = packs && packs->ExtractFile(fileName);

  CTexture* texture = new (std::nothrow) CTexture();
  if (!texture) return false;
  textures[slot] = texture;
  texture->index = slot;
  texture->owner_ = this;
  texture->width = width;
  texture->height = height;
  internal::CopyBounded(texture->fileName, fileName);
  internal::DiskPath(extracted ? fileName : original, texture->sourcePath_);
  if (!texture->Reload()) {
    FreeTexture(slot);
    return false;
  }
  return true;
}

bool CGraphicSystem::FreeTexture(int slot) {
  return IsTextureValid(slot) && internal::ReleaseSlot(textures, slot);
}

bool CGraphicSystem::TextureReserved(unsigned int, unsigned int) { return true; }

bool CGraphicSystem::DrawTexture(int texture, int x, int y, int width, int height, int surface) {
  if (!IsTextureValid(texture)) return false;
  CTexture* tex = textures[texture];
  // A texture whose surface was lost (or never made again) is loaded anew.
  if (!tex->surface || tex->surface->IsLost()) tex->Reload();
  Target t;
  if (!SelectTarget(*this, surface, Restore::RenderSurface, &t)) return false;
  if (!tex->surface) return false;
  const long long left = x - t.vx, top = y - t.vy;
  const platform::Rect dest = MakeRect(left, top, left + width, top + height);
  const platform::Rect source{0, 0, tex->width, tex->height};
  return t.surface->Blit(&dest, tex->surface, &source);
}

bool CGraphicSystem::DrawMap(int map, bool useFog, int surface) {
  CRoot* root = GetRoot();
  CWorldManager* world = root ? root->GetWorldManager() : nullptr;
  if (!world || !world->IsValidMap(map)) return false;
  return world->maps[map]->Draw(useFog, surface);
}

bool CGraphicSystem::CreateRenderSurface(int slot) {
  if (!internal::Vacant(renderSurfaces, slot)) return false;
  CRenderSurface* rs = new (std::nothrow) CRenderSurface();
  if (!rs) return false;
  renderSurfaces[slot] = rs;
  rs->index = slot;
  rs->owner_ = this;
  // The slot stays occupied whatever the zero-size creation answers.
  return rs->Create(0.0f, 0.0f);
}

bool CGraphicSystem::FreeRenderSurface(int slot) {
  return IsRenderSurfaceValid(slot) && internal::ReleaseSlot(renderSurfaces, slot);
}

bool CGraphicSystem::DrawRenderSurface(int slot) {
  if (!IsRenderSurfaceValid(slot)) return false;
  CRenderSurface* rs = renderSurfaces[slot];
  if (!backBuffer || !rs->surface) return false;
  // The sums are taken in floating point before they are truncated.
  const platform::Rect dest =
      MakeRect(internal::SaturateToInt(rs->screenX), internal::SaturateToInt(rs->screenY),
               internal::SaturateToInt(rs->screenX + rs->width), internal::SaturateToInt(rs->screenY + rs->height));
  return backBuffer->Blit(&dest, rs->surface, nullptr);
}

// The current frame of a video, stretched to the rectangle with its colour key.
bool CGraphicSystem::DrawVideo(int video, int x, int y, int width, int height, int surface) {
  CRoot* root = GetRoot();
  CVideoSystem* videos = root ? root->GetVideoSystem() : nullptr;
  if (!videos || !videos->IsVideoValid(video)) return false;
  Target t;
  if (!SelectTarget(*this, surface, Restore::RenderSurface, &t)) return false;
  // A stream whose loading failed has no frame to draw.
  const CVideoStream* stream = videos->videos[video];
  if (!stream->surface || !stream->sample) return false;
  const long long left = x - t.vx, top = y - t.vy;
  const platform::Rect dest = MakeRect(left, top, left + width, top + height);
  return t.surface->Blit(&dest, stream->surface, nullptr);
}

bool CGraphicSystem::IsRenderSurfaceValid(int slot) {
  return internal::Occupied(renderSurfaces, slot);
}

bool CGraphicSystem::IsTextureValid(int slot) {
  return internal::Occupied(textures, slot);
}

}  // namespace Vorn2DEngine
