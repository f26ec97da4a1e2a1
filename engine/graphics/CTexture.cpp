#include "CTexture.h"

#include <cstring>
#include <memory>

#include "../common/Strings.h"
#include "../core/internal/RootAccess.h"
#include "../render/Canvas.h"
#include "../render/ImageLoader.h"
#include "CGraphicSystem.h"
#include "internal/Surfaces.h"

namespace Vorn2DEngine {

CTexture::CTexture() : index(0), surface(nullptr), width(0), height(0), owner_(nullptr) {
  fileName[0] = '\0';
  sourcePath_[0] = '\0';
}

CTexture::~CTexture() { Discard(); }

// Makes the surface anew and fills it with the bitmap file scaled to the texture's
// size. Loading a texture is this same sequence on a new texture. When a step after
// the surface's creation fails, the surface goes too: the texture stays in its slot
// without a picture, drawing it fails, and its next draw tries the reload again.
bool CTexture::Reload() {
  Discard();

  CGraphicSystem* gs = graphics::MadeBy(owner_);
  if (gs) graphics::DescribeOffscreen(gs->surfaceDesc, width, height);
  platform::Display* display = gs ? gs->directDraw : nullptr;
  if (display) surface = display->CreateSurface(width, height, graphics::kColourKey);
  if (!surface) {
    LogLine("Failed to create DirectDraw surface");
    return false;
  }

  std::unique_ptr<platform::Bitmap> bitmap(
      platform::ImageLoader::Load(sourcePath_[0] ? sourcePath_ : fileName, width, height));
  if (!bitmap) {
    // The message is built in 260 characters; a longer one is cut.
    char message[260] = "Failed to load texture: ";
    const size_t prefix = std::strlen(message);
    internal::CopyBounded(message + prefix, fileName, sizeof(message) - 1 - prefix);
    LogFailure(message, "Image.Load");
    return Discard();
  }

  platform::Canvas* canvas = surface->GetDC();
  if (!canvas) {
    LogLine("Failed to get surface DC");
    return Discard();
  }
  const bool copied = canvas->CopyBitmap(*bitmap, width, height, surface->ColourKey());
  surface->ReleaseDC(canvas);
  return copied || Discard();
}

bool CTexture::Discard() {
  delete surface;
  surface = nullptr;
  return false;
}

}  // namespace Vorn2DEngine
