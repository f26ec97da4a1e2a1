#pragma once
// Solid lines of a pen width, drawn by the engine's own rasteriser.
#include "Canvas.h"

namespace Vorn2DEngine::platform {

class Pen {
 public:
  // A width of 0 or less draws one pixel wide.
  Pen(int width, ColourRef colour) : width_(width < 1 ? 1 : width), colour_(colour) {}

  // Draws the line from (x1, y1) to (x2, y2) without its end point: the pixels of the
  // line's Bresenham path, each widened to the pen width across the line's major
  // direction, clipped to the canvas.
  void DrawLine(Canvas& canvas, int x1, int y1, int x2, int y2) const;

  int Width() const { return width_; }

 private:
  int width_;
  ColourRef colour_;
};

}  // namespace Vorn2DEngine::platform
