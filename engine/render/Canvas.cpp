// Drawing-context operations of the software renderer: spans, blended coverage masks
// and bitmap copies.
#include <algorithm>

#include "../common/Faults.h"
#include "Canvas.h"
#include "ImageLoader.h"
#include "PixelOps.h"

namespace Vorn2DEngine::platform {

// The edges are clamped before the emptiness test, so a span that is inverted or wholly off the
// canvas draws nothing. With a width of 100, columns -5 to 10 become 0 to 10. The value is a raw
// pixel already in the canvas's format; a 16-bit canvas takes its low half.
void Canvas::FillSpan(int left, int right, int top, int bottom, uint32_t pixelValue) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, width_);
  bottom = std::min(bottom, height_);
  if (right <= left || bottom <= top) return;
  if (format_ == PixelFormat::XRGB8888)
    pixels::Fill32(Row(top) + left * 4, pitch_, right - left, bottom - top, pixelValue);
  else
    pixels::Fill16(Row(top) + left * 2, pitch_, right - left, bottom - top, static_cast<uint16_t>(pixelValue));
}

void Canvas::BlendMask(const uint8_t* mask, int maskPitch, int maskWidth, int maskHeight, int x, int y,
                       ColourRef colour, const Rect& clip) {
  // Worked out in 64 bits because x + maskWidth may pass the int range for text placed far off the
  // canvas.
  const long long x0 = std::max<long long>({x, 0, clip.left});
  const long long y0 = std::max<long long>({y, 0, clip.top});
  const long long x1 = std::min<long long>({static_cast<long long>(x) + maskWidth, width_, clip.right});
  const long long y1 = std::min<long long>({static_cast<long long>(y) + maskHeight, height_, clip.bottom});
  if (x1 <= x0 || y1 <= y0) return;
  const uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  // A ColourRef holds red in its low byte, while the blenders are given red in bits 16 to 23, so
  // the two outer channels swap places.
  const uint32_t rgb = r << 16 | g << 8 | b;
  const int n = static_cast<int>(x1 - x0);
  for (long long py = y0; py < y1; ++py) {
    // Skips the mask pixels cut off at the left and top: with x = -3 and x0 = 0, reading starts at
    // mask column 3.
    const uint8_t* m = mask + (py - y) * maskPitch + (x0 - x);
    uint8_t* row = Row(static_cast<int>(py));
    if (format_ == PixelFormat::XRGB8888)
      pixels::BlendCoverage32(reinterpret_cast<uint32_t*>(row) + x0, m, n, rgb);
    else
      pixels::BlendCoverage16(reinterpret_cast<uint16_t*>(row) + x0, m, n, rgb);
  }
}

bool Canvas::CopyBitmap(const Bitmap& bitmap, int width, int height, uint32_t colourKey) {
  if (ShouldFail("Canvas.CopyBitmap")) return false;
  // The smallest of the three sizes bounds the reads and the writes; a zero or negative size
  // copies nothing and still succeeds.
  const int w = std::min({width, width_, bitmap.Width()});
  const int h = std::min({height, height_, bitmap.Height()});
  for (int y = 0; y < h; ++y) {
    const uint32_t* s = bitmap.Row(y);
    if (format_ == PixelFormat::XRGB8888) {
      uint32_t* d = reinterpret_cast<uint32_t*>(Row(y));
      for (int x = 0; x < w; ++x) d[x] = s[x] == Bitmap::kTransparent ? colourKey : s[x];
    } else {
      uint16_t* d = reinterpret_cast<uint16_t*>(Row(y));
      for (int x = 0; x < w; ++x) {
        const uint32_t p = s[x];
        // Keeps the top 5, 6 and 5 bits of the channels, the same truncation as ColourToPixel:
        // 0xFF8040 becomes 0xFC08.
        d[x] = p == Bitmap::kTransparent
                   ? static_cast<uint16_t>(colourKey)
                   : static_cast<uint16_t>(((p >> 19) & 31) << 11 | ((p >> 10) & 63) << 5 | ((p >> 3) & 31));
      }
    }
  }
  return true;
}

}  // namespace Vorn2DEngine::platform
