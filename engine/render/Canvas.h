#pragma once
// The drawing context of a surface: what text, lines and bitmap copies draw into.
#include <cstdint>

#include "Display.h"

namespace Vorn2DEngine::platform {

class Bitmap;

class Canvas {
 public:
  Canvas(uint8_t* pixels, int pitch, int width, int height, PixelFormat format)
      : pixels_(pixels), pitch_(pitch), width_(width), height_(height), format_(format) {}

  uint8_t* Row(int y) const { return pixels_ + static_cast<long>(y) * pitch_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  PixelFormat Format() const { return format_; }

  // Fills the rows [top, bottom) between columns [left, right), clipped to the canvas.
  void FillSpan(int left, int right, int top, int bottom, uint32_t pixelValue);
  // Blends the colour over the canvas through an 8-bit coverage mask whose top-left
  // pixel lands on (x, y); clipped to the canvas and to `clip`.
  void BlendMask(const uint8_t* mask, int maskPitch, int maskWidth, int maskHeight, int x, int y,
                 ColourRef colour, const Rect& clip);
  // Copies the bitmap's top-left width x height pixels to (0, 0), converted to the
  // canvas's format, clipped to the canvas (step "Canvas.CopyBitmap"). Transparent
  // pixels become the raw colour key of the surface, so that they stay transparent in
  // either format.
  bool CopyBitmap(const Bitmap& bitmap, int width, int height, uint32_t colourKey);

 private:
  uint8_t* pixels_;
  int pitch_;
  int width_, height_;
  PixelFormat format_;
};

}  // namespace Vorn2DEngine::platform
