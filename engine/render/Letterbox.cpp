// The letterbox arithmetic of every window backend (Letterbox.h), and the window's
// picture placement and cursor mapping on it: a backend only gives its window's size.
#include "Letterbox.h"

#include <algorithm>

#include "../platform/Window.h"

namespace Vorn2DEngine::platform::letterbox {

Placement Place(int windowW, int windowH, int gameW, int gameH) {
  if (windowW <= 0 || windowH <= 0) windowW = gameW, windowH = gameH;
  Placement at;
  if (gameW <= 0 || gameH <= 0) return at;
  // In 64 bits: a window and a game of several thousand pixels multiply past 32.
  const long long sw = windowW, sh = windowH;
  long long dw = sw, dh = sw * gameH / gameW;
  if (dh > sh) {
    dh = sh;
    dw = sh * gameW / gameH;
  }
  at.x = static_cast<int>((sw - dw) / 2);
  at.y = static_cast<int>((sh - dh) / 2);
  at.w = static_cast<int>(dw);
  at.h = static_cast<int>(dh);
  return at;
}

void ToGame(const Placement& at, int gameW, int gameH, int wx, int wy, int* gx, int* gy) {
  if (at.w <= 0 || at.h <= 0) {
    *gx = std::clamp(wx, 0, std::max(gameW - 1, 0));
    *gy = std::clamp(wy, 0, std::max(gameH - 1, 0));
    return;
  }
  const long long x = (static_cast<long long>(wx) - at.x) * gameW / at.w;
  const long long y = (static_cast<long long>(wy) - at.y) * gameH / at.h;
  *gx = static_cast<int>(std::clamp<long long>(x, 0, gameW - 1));
  *gy = static_cast<int>(std::clamp<long long>(y, 0, gameH - 1));
}

}  // namespace Vorn2DEngine::platform::letterbox

namespace Vorn2DEngine::platform {

void Window::PresentRect(int* x, int* y, int* w, int* h) const {
  int ww = 0, wh = 0;
  OwnSize(&ww, &wh);
  const letterbox::Placement at = letterbox::Place(ww, wh, width_, height_);
  *x = at.x;
  *y = at.y;
  *w = at.w;
  *h = at.h;
}

void Window::WindowToGame(int wx, int wy, int* gx, int* gy) const {
  letterbox::Placement at;
  PresentRect(&at.x, &at.y, &at.w, &at.h);
  letterbox::ToGame(at, width_, height_, wx, wy, gx, gy);
}

}  // namespace Vorn2DEngine::platform
