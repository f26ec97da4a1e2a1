#pragma once
// Small raster drawing on the test fixtures' pictures (0x00RRGGBB, top row first), for
// the demo's generated art. Magenta 0x00FF00FF is the engine's transparent colour.
#include <cstdint>

#include "../Assets.h"
#include "fixtures/Bitmaps.h"

namespace demo_assets {

constexpr uint32_t kClear = 0x00FF00FF;

uint32_t Rgb(int r, int g, int b);
// The colour scaled by `light` (1 keeps it), each channel clamped; never pure magenta.
uint32_t Shade(uint32_t colour, float light);
// A repeatable pseudo-random value in 0..1 for a position and a seed.
float Noise(int x, int y, int seed);

class Painter {
 public:
  Painter(int width, int height, uint32_t background = kClear);
  explicit Painter(demo::Size size, uint32_t background = kClear) : Painter(size.width, size.height, background) {}
  vorn_test::Picture& picture() { return picture_; }
  int width() const { return picture_.width; }
  int height() const { return picture_.height; }

  void Set(int x, int y, uint32_t colour);
  uint32_t Get(int x, int y) const;
  void Rect(int x, int y, int w, int h, uint32_t colour);
  void Ellipse(float cx, float cy, float rx, float ry, uint32_t colour);
  // A line of the given thickness from (x1, y1) to (x2, y2).
  void Line(float x1, float y1, float x2, float y2, float thickness, uint32_t colour);
  // The tile diamond of a 64-pixel-wide box whose top is at `top`: corners at (32, top),
  // (63, top + 16), (32, top + 32), (0, top + 16).
  bool InDiamond(int x, int y, int top) const;
  // A tile picture's visible part: the diamond at the top and its 4-pixel side below.
  bool InTile(int x, int y) const { return InDiamond(x, y, 0) || (y >= 16 && InDiamond(x, y - 4, 0)); }
  // Calls `paint(x, y)` for every pixel, row by row.
  template <typename PixelFunction>
  void EachPixel(PixelFunction paint) {
    for (int y = 0; y < height(); ++y)
      for (int x = 0; x < width(); ++x) paint(x, y);
  }
  // A frame of `thickness` pixels around the whole picture.
  void Border(int thickness, uint32_t colour);

 private:
  vorn_test::Picture picture_;
};

}  // namespace demo_assets
