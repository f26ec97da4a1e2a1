#pragma once
#include "../core/Types.h"
#include "SurfaceDescription.h"

namespace Vorn2DEngine {

// Owns the display, the texture table and the render-surface table.
class CGraphicSystem {
 public:
  /// Texture slots 0 to 2047, render-surface slots 0 to 511.
  enum { kTextureSlots = 2048, kRenderSurfaceSlots = 512 };

  /// Makes a graphic system with no display and every slot empty.
  CGraphicSystem();
  /// Releases nothing: the root calls `Deinit` first.
  virtual ~CGraphicSystem();
  /// Deletes every texture and render surface, releases the clipper, the back buffer, the
  /// primary surface and the display, writes "DirectDraw deinitialized" to the log. True.
  virtual bool Deinit();
  /// Sets up the display on `window`: the game's picture of `width` x `height` at
  /// `bitsPerPixel` (16 or 32) with a flipping back buffer and a clipper, shown scaled with
  /// its aspect ratio kept. False at the first step that fails, its line written to the log
  /// ("Failed to create DirectDraw object", "... display mode", "... back buffer", ...);
  /// nothing can be drawn then.
  virtual bool Init(WindowHandle window, int width, int height, int bitsPerPixel);
  /// Writes the number of occupied texture slots to `count`. True.
  virtual bool GetTextureCount(int* count);
  /// Writes the number of occupied render-surface slots to `count`. True.
  virtual bool GetRenderSurfaceCount(int* count);
  /// Fills the whole target with the raw pixel value of the display (0x00RRGGBB at 32 bits,
  /// RGB 5-6-5 at 16). `surface` -1 is the back buffer, 0 to 511 a render surface (as for
  /// every drawing operation). False without a display, for a render-surface slot that is
  /// not valid, or when the fill fails.
  virtual bool Clear(unsigned int pixelValue, int surface);
  /// Shows the back buffer. False without a display or when presenting fails.
  virtual bool Flip();
  /// Fills the one pixel (x, y) of the target (view coordinates on a render surface) with the
  /// raw pixel value. False for a target that is not valid or when the fill fails.
  virtual bool DrawPixel(int x, int y, unsigned int pixelValue, int surface);
  /// Fills the rectangle from (x, y) to (x + width, y + height), right and bottom edges
  /// excluded, with the raw pixel value; clipped to the target. False for a target that is
  /// not valid or when the fill fails.
  virtual bool FillRect(int x, int y, int width, int height, unsigned int pixelValue, int surface);
  /// Draws a solid line of `penWidth` pixels in `colour` (0x00BBGGRR) from (x1, y1) to
  /// (x2, y2) of the target. False for a target that is not valid.
  virtual bool DrawLine(int x1, int y1, int x2, int y2, int penWidth, ColourRef colour, int surface);
  /// Draws `text` in the engine's font (22 pixels a line) from (x, y) down, word-wrapped after
  /// the last whole word that fits ("\n" starts a new line). Left-aligned, lines wrap at pixel
  /// column 799 of the target and nothing is drawn there or right of it; `centred`, each line
  /// is centred on x in a column from x - 100 to x + 100. Nothing is drawn in row 599 or
  /// below. Both edges are fixed pixels of the target, whatever its view offset or the
  /// display's size. False for a target that is not valid.
  virtual bool DrawText(const char* text, int x, int y, ColourRef colour, bool centred, int surface);
  /// Draws `text` as one line centred in the box (x, y, width, height) of the target. False
  /// for a target that is not valid.
  virtual bool DrawTextInBox(const char* text, int x, int y, int width, int height, ColourRef colour,
                             int surface);
  /// Loads the BMP or PNG file into a texture of `width` x `height` (the picture is scaled to
  /// it; magenta 0x00FF00FF and a PNG's transparent pixels are never drawn). `fileName` is
  /// first passed to the pack manager's `ExtractFile`, which may rewrite the buffer: give a
  /// writable one of 260 characters. False when the slot is outside 0 to 2047 or occupied, or
  /// the surface or picture cannot be made ("Failed to load texture: NAME" in the log); the
  /// slot is then left empty.
  virtual bool LoadTexture(int slot, char* fileName, int width, int height);
  /// Deletes the texture of `slot` and empties it. False when the slot is not valid.
  virtual bool FreeTexture(int slot);
  /// Does nothing; true.
  virtual bool TextureReserved(unsigned int value1, unsigned int value2);
  /// Draws the whole texture stretched to the rectangle (x, y, width, height) of the target,
  /// its magenta pixels skipped; a lost texture is reloaded first. False when the texture or
  /// the target is not valid, or the copy fails.
  virtual bool DrawTexture(int texture, int x, int y, int width, int height, int surface);
  /// Draws the world's map `map` onto the target (`CMap::Draw`); with `useFog` hidden tiles
  /// are not drawn. False when the map or a render-surface target is not valid.
  virtual bool DrawMap(int map, bool useFog, int surface);
  /// Makes a render surface in `slot` (index = slot) of size 0 x 0; give it its size with its
  /// own `Create`. False when the slot is outside 0 to 511 or occupied; the slot stays
  /// occupied even when the surface could not be made.
  virtual bool CreateRenderSurface(int slot);
  /// Deletes the render surface of `slot` and empties it. False when the slot is not valid.
  virtual bool FreeRenderSurface(int slot);
  /// Copies the render surface onto the back buffer at its screen position, its magenta
  /// pixels skipped. False when the slot is not valid or the copy fails.
  virtual bool DrawRenderSurface(int slot);
  /// Draws the video's current frame stretched to the rectangle (x, y, width, height) of the
  /// target, its magenta pixels skipped. False when the video or the target is not valid, the
  /// video has no picture, or the copy fails.
  virtual bool DrawVideo(int video, int x, int y, int width, int height, int surface);
  /// True exactly when 0 <= slot <= 511 and the slot holds a render surface.
  virtual bool IsRenderSurfaceValid(int slot);
  /// True exactly when 0 <= slot <= 2047 and the slot holds a texture.
  virtual bool IsTextureValid(int slot);

  /// The textures by slot; null for an empty slot.
  CTexture* textures[kTextureSlots];
  /// The render surfaces by slot; null for an empty slot.
  CRenderSurface* renderSurfaces[kRenderSurfaceSlots];
  /// The platform display, owned; null before `Init` or when it failed.
  platform::Display* directDraw;
  /// The back buffer's clipper, owned; null before `Init` or when it failed.
  platform::Clipper* clipper;
  /// The primary surface shown in the window, owned; null before `Init` or when it failed.
  platform::Surface* primary;
  /// The back buffer drawn on (target -1) and shown by `Flip`, owned; null before `Init` or
  /// when it failed.
  platform::Surface* backBuffer;
  /// The description the primary surface was made from.
  SurfaceDescription surfaceDesc;
  /// The font `DrawText` lays texts out in, owned; null before `Init` or when none could be
  /// opened (text then draws nothing).
  platform::Font* font;
};

}  // namespace Vorn2DEngine
