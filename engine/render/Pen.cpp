// The line rasteriser: Bresenham's path without its end point, widened across the
// major direction, walked only where it can touch the canvas.
#include <algorithm>
#include <cstdlib>

#include "Pen.h"

namespace Vorn2DEngine::platform {

void Pen::DrawLine(Canvas& canvas, int x1, int y1, int x2, int y2) const {
  const long long dx = std::llabs(static_cast<long long>(x2) - x1);
  const long long dy = std::llabs(static_cast<long long>(y2) - y1);
  const int sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
  const bool xMajor = dx >= dy;
  const long long steps = xMajor ? dx : dy;  // the end point (step == steps) is left out
  if (steps == 0) return;
  const long long minor = xMajor ? dy : dx;
  const uint32_t pixel = ColourToPixel(colour_, canvas.Format());
  const int before = (width_ - 1) / 2, after = width_ / 2;  // the width spread around the path

  // Only the steps whose major coordinate can fall on the canvas are walked.
  const long long major0 = xMajor ? x1 : y1;
  const int dir = xMajor ? sx : sy;
  const long long extent = xMajor ? canvas.Width() : canvas.Height();
  long long first, last;  // step range, inclusive
  if (dir > 0) {
    first = std::max<long long>(0, -major0);
    last = std::min<long long>(steps - 1, extent - 1 - major0);
  } else {
    first = std::max<long long>(0, major0 - (extent - 1));
    last = std::min<long long>(steps - 1, major0);
  }
  const long long minor0 = xMajor ? y1 : x1;
  const int minorDir = xMajor ? sy : sx;
  for (long long i = first; i <= last; ++i) {
    // The minor coordinate rounded to nearest along the ideal line.
    const long long off = static_cast<long long>((static_cast<__int128>(2) * i * minor + steps) / (2 * steps));
    const long long mj = major0 + dir * i;
    const long long mn = minor0 + minorDir * off;
    const long long lo = mn - before, hi = mn + after + 1;
    const long long limit = xMajor ? canvas.Height() : canvas.Width();
    if (hi <= 0 || lo >= limit) continue;
    const int a = static_cast<int>(std::max<long long>(lo, 0));
    const int b = static_cast<int>(std::min<long long>(hi, limit));
    const int m = static_cast<int>(mj);
    if (xMajor)
      canvas.FillSpan(m, m + 1, a, b, pixel);
    else
      canvas.FillSpan(a, b, m, m + 1, pixel);
  }
}

}  // namespace Vorn2DEngine::platform
