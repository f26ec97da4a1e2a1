#pragma once
// The engine's display: a back buffer flipped into the engine window, off-screen
// surfaces with a source colour key, colour fills and colour-keyed stretch copies.
// Everything is drawn by the engine's own software renderer into pixel buffers in the
// display's format (32-bit XRGB8888 or 16-bit RGB565); the window only shows them.
#include <cstdint>
#include <memory>

#include "../platform/Presenter.h"

namespace Vorn2DEngine::platform {

// A colour reference 0x00BBGGRR, as the game gives it (the public ColourRef).
using ColourRef = uint32_t;

class Window;
class Canvas;

// A rectangle of pixels; right and bottom are excluded.
struct Rect {
  int left, top, right, bottom;
};

struct DisplayState;  // shared by a display and every surface made on it
struct SurfaceMemory;
struct ClipList;
struct FlipChain;

// The clip list of a surface: one rectangle, shared with the surfaces it is set on, so
// releasing the clipper does not take it from them.
class Clipper {
 public:
  ~Clipper();
  Clipper(const Clipper&) = delete;
  Clipper& operator=(const Clipper&) = delete;

  // Replaces the clip list by the one rectangle (step "Clipper.SetClipList").
  bool SetClipList(const Rect& rect);

 private:
  friend class Display;
  friend class Surface;
  Clipper();
  std::shared_ptr<ClipList> list_;
};

// A pixel buffer of the display: the front buffer of the flipping chain, its back
// buffer, or an off-screen surface.
class Surface {
 public:
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  int Width() const;
  int Height() const;
  PixelFormat Format() const;
  // The source colour key as a raw pixel value of this surface's format.
  uint32_t ColourKey() const;

  // A lost surface has lost its pixels: drawing into it, from it and flipping it fail
  // until it is restored. Restoring (step "Surface.Restore") gives it fresh memory,
  // all zeros.
  bool IsLost() const;
  bool Restore();
  // Test hook: loses this surface's memory, as a change of the display does.
  void MarkLost();

  // The back buffer attached to a flipping chain's front buffer, as a surface object
  // of its own (step "Surface.GetBackBuffer"); null for any other surface.
  Surface* GetBackBuffer();
  // Clips fills and copies into this surface to the clipper's list from now on
  // (step "Surface.SetClipper"). Without a clipper they are clipped to the surface.
  bool SetClipper(Clipper* clipper);

  // Fills the rectangle (null: the whole surface) with the raw pixel value, clipped
  // (step "Surface.Fill"). False for a lost surface or an inverted rectangle.
  bool Fill(const Rect* rect, uint32_t pixelValue);
  // Copies the source rectangle (null: the whole source) of `source` stretched to the
  // destination rectangle (null: the whole surface), nearest neighbour, skipping the
  // source's colour-key pixels, clipped to this surface's clip rectangle
  // (step "Surface.Blit"). The source rectangle must lie inside the source.
  bool Blit(const Rect* dest, Surface* source, const Rect* sourceRect);
  // Front buffer only: swaps the front and back buffers and shows the new front buffer
  // in the window (step "Surface.Flip").
  bool Flip();

  // The surface's drawing context for text, lines and bitmap copies; null when the
  // surface is lost (step "Surface.GetDC"). Released with ReleaseDC.
  Canvas* GetDC();
  void ReleaseDC(Canvas* canvas);

  // Raw pixel value at (x, y); 0 outside the surface. For tests and tools.
  uint32_t PixelAt(int x, int y) const;
  // The pixel memory: rows of Width() pixels, Pitch() bytes apart (null when empty).
  const uint8_t* Pixels() const;
  int Pitch() const;

 private:
  friend class Display;
  enum class Role { Plain, Front, Back };
  Surface();
  SurfaceMemory& Memory() const;
  Rect ClipRect() const;

  std::shared_ptr<DisplayState> state_;
  std::shared_ptr<SurfaceMemory> memory_;       // plain surfaces
  std::shared_ptr<FlipChain> chain_;       // front and back buffer
  Role role_ = Role::Plain;
  std::shared_ptr<ClipList> clip_;
  uint32_t colourKey_ = 0;
  uint32_t generation_ = 0;  // the display generation this surface's memory belongs to
  bool lost_ = false;
  std::unique_ptr<Canvas> canvas_;
};

// The display object, bound to the engine window.
class Display {
 public:
  // Step "Display.Create"; null on failure.
  static Display* Create();
  ~Display();
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  // Takes the engine window for this display alone (step "Display.SetCooperativeLevel").
  // False for a null window or a window another display holds.
  bool SetCooperativeLevel(Window* window);
  // Sets the mode the engine draws in: width x height at 16 or 32 bits per pixel
  // (step "Display.SetMode"). The window shows it scaled, as the window decides.
  bool SetMode(int width, int height, int bitsPerPixel);
  // The flipping chain's front buffer with one back buffer in the mode's size
  // (step "Display.CreatePrimary"); null before a mode is set.
  Surface* CreatePrimary();
  // An off-screen surface of any size, zero included, with the source colour key
  // (step "Display.CreateSurface"); null for a negative or oversized one.
  Surface* CreateSurface(int width, int height, uint32_t colourKey);
  // Step "Display.CreateClipper".
  Clipper* CreateClipper();

  // Loses every surface made on this display, as a change of display does; each stays
  // lost until restored (test hook).
  void LoseSurfaces();

  int Width() const;
  int Height() const;
  PixelFormat Format() const;
  int BitsPerPixel() const;

 private:
  Display();
  std::shared_ptr<DisplayState> state_;
};

// A colour reference 0x00BBGGRR as a raw pixel value of the format.
uint32_t ColourToPixel(ColourRef colour, PixelFormat format);

}  // namespace Vorn2DEngine::platform
