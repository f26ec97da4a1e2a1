/*
 * Draws simple shapes into one in-memory picture of packed colour values. Rect, Ellipse, Line and
 * Border all end in Set, which holds the bounds check, so a shape may run past the edges and is
 * merely cut off. Later shapes overwrite earlier ones, which makes the order of calls the depth
 * order.
 */
#include "Painter.h"

#include <algorithm>
#include <cmath>

namespace demo_assets {

uint32_t Rgb(int r, int g, int b) {
  auto c = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
  const uint32_t colour = c(r) << 16 | c(g) << 8 | c(b);
  // Exact magenta would vanish when drawn, so that one result has its red lowered to 254.
  return colour == kClear ? 0x00FE00FF : colour;
}

uint32_t Shade(uint32_t colour, float light) {
  auto ch = [&](int shift) { return static_cast<int>(std::lround(((colour >> shift) & 0xFF) * light)); };
  return Rgb(ch(16), ch(8), ch(0));
}

float Noise(int x, int y, int seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  // Unsigned arithmetic wraps by definition, which keeps the hash repeatable; dividing 16 bits by
  // 65535 lets both 0 and 1 come out.
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<float>(h & 0xFFFF) / 65535.0f;
}

Painter::Painter(int width, int height, uint32_t background)
    : picture_(vorn_test::MakePicture(width, height, [&](int, int) { return background; })) {}

void Painter::Set(int x, int y, uint32_t colour) {
  if (x < 0 || y < 0 || x >= picture_.width || y >= picture_.height) return;
  picture_.pixels[static_cast<size_t>(y) * picture_.width + x] = colour;
}

uint32_t Painter::Get(int x, int y) const {
  if (x < 0 || y < 0 || x >= picture_.width || y >= picture_.height) return kClear;
  return picture_.At(x, y);
}

void Painter::Rect(int x, int y, int w, int h, uint32_t colour) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) Set(i, j, colour);
}

void Painter::Ellipse(float cx, float cy, float rx, float ry, uint32_t colour) {
  if (rx <= 0 || ry <= 0) return;
  // The box is a pixel wider on each side because the casts truncate; the test on pixel centres
  // decides what is painted.
  for (int y = static_cast<int>(cy - ry) - 1; y <= static_cast<int>(cy + ry) + 1; ++y) {
    for (int x = static_cast<int>(cx - rx) - 1; x <= static_cast<int>(cx + rx) + 1; ++x) {
      const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
      if (dx * dx + dy * dy <= 1.0f) Set(x, y, colour);
    }
  }
}

void Painter::Line(float x1, float y1, float x2, float y2, float thickness, uint32_t colour) {
  const float length = std::max(std::hypot(x2 - x1, y2 - y1), 1.0f);
  // Discs at most half a pixel apart merge into a stroke: length 10 gives 21 steps and 22 discs.
  const int steps = static_cast<int>(length * 2) + 1;
  for (int i = 0; i <= steps; ++i) {
    const float t = static_cast<float>(i) / steps;
    Ellipse(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t, thickness / 2, thickness / 2, colour);
  }
}

bool Painter::InDiamond(int x, int y, int top) const {
  // Measured at pixel centres: in the first row dy is 15.5/16, which leaves only x 31 and 32
  // inside.
  const float dx = std::fabs(x + 0.5f - 32.0f) / 32.0f, dy = std::fabs(y + 0.5f - (top + 16.0f)) / 16.0f;
  return dx + dy <= 1.0f;
}

void Painter::Border(int thickness, uint32_t colour) {
  Rect(0, 0, width(), thickness, colour);
  Rect(0, height() - thickness, width(), thickness, colour);
  Rect(0, 0, thickness, height(), colour);
  Rect(width() - thickness, 0, thickness, height(), colour);
}

}  // namespace demo_assets
