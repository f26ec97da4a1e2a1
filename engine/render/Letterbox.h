#pragma once
// The letterbox: where the game's picture sits in a window of another size, and which
// game pixel lies under a window pixel. The same for every window backend; a backend
// only says how large its window is.

namespace Vorn2DEngine::platform::letterbox {

// A rectangle in window pixels.
struct Placement {
  int x = 0, y = 0, w = 0, h = 0;
};

// The largest rectangle of the game's aspect ratio (gameW x gameH) that fits into a
// window of windowW x windowH pixels, centred; the bars left over stay black. A window
// without a size (0 or negative) counts as one of the game's size.
Placement Place(int windowW, int windowH, int gameW, int gameH);

// The game pixel under window pixel (wx, wy) of a picture placed at `at`, clamped into
// the game's screen, so that the bars act on its nearest edge. An empty placement maps
// window pixels one to one (clamped).
void ToGame(const Placement& at, int gameW, int gameH, int wx, int wy, int* gx, int* gy);

}  // namespace Vorn2DEngine::platform::letterbox
