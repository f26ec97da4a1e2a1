/*
 * Owns a display whose back buffer collects a frame from fills, lines, text, textures and render
 * surfaces until Flip shows it. Init must succeed before anything is drawn; Deinit frees the two
 * tables first and the display last. Where a fill, line, text or texture call takes a surface, a
 * negative value means the back buffer and 0 to 511 a render-surface slot, whose view offset is
 * subtracted from the coordinates.
 */
#pragma once
#include "../core/Types.h"
#include "SurfaceDescription.h"

namespace Vorn2DEngine {

// Owns the display, the texture table and the render-surface table.
class CGraphicSystem {
 public:
  enum { kTextureSlots = 2048, kRenderSurfaceSlots = 512 };

  CGraphicSystem();
  virtual ~CGraphicSystem();
  virtual bool Deinit();
  virtual bool Init(WindowHandle window, int width, int height, int bitsPerPixel);
  virtual bool GetTextureCount(int* count);
  virtual bool GetRenderSurfaceCount(int* count);
  virtual bool Clear(unsigned int pixelValue, int surface);
  virtual bool Flip();
  virtual bool DrawPixel(int x, int y, unsigned int pixelValue, int surface);
  virtual bool FillRect(int x, int y, int width, int height, unsigned int pixelValue, int surface);
  virtual bool DrawLine(int x1, int y1, int x2, int y2, int penWidth, ColourRef colour, int surface);
  virtual bool DrawText(const char* text, int x, int y, ColourRef colour, bool centred, int surface);
  virtual bool DrawTextInBox(const char* text, int x, int y, int width, int height, ColourRef colour,
                             int surface);
  // The name buffer must be writable with room for a path, since extraction from a pack rewrites
  // it.
  virtual bool LoadTexture(int slot, char* fileName, int width, int height);
  virtual bool FreeTexture(int slot);
  virtual bool TextureReserved(unsigned int value1, unsigned int value2);
  virtual bool DrawTexture(int texture, int x, int y, int width, int height, int surface);
  virtual bool DrawMap(int map, bool useFog, int surface);
  virtual bool CreateRenderSurface(int slot);
  virtual bool FreeRenderSurface(int slot);
  // Edges are truncated after adding: screenX 10.6 with width 20.6 ends at 31, not 30.
  virtual bool DrawRenderSurface(int slot);
  virtual bool DrawVideo(int video, int x, int y, int width, int height, int surface);
  virtual bool IsRenderSurfaceValid(int slot);
  virtual bool IsTextureValid(int slot);

  CTexture* textures[kTextureSlots];
  CRenderSurface* renderSurfaces[kRenderSurfaceSlots];
  platform::Display* directDraw;
  platform::Clipper* clipper;
  platform::Surface* primary;
  platform::Surface* backBuffer;
  // Overwritten by each texture reload.
  SurfaceDescription surfaceDesc;
  platform::Font* font;
};

}  // namespace Vorn2DEngine
