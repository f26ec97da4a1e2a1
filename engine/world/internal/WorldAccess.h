#pragma once
// How the world's objects reach each other and the tile grid: the world manager through
// the root, a unit's map and path finder, tile clamping and the world's distances.
#include <cmath>

#include "../../common/Numbers.h"
#include "../../core/internal/RootAccess.h"
#include "../../graphics/CGraphicSystem.h"
#include "../CMap.h"
#include "../CWorldManager.h"

namespace Vorn2DEngine::internal {

enum { kMaxMapSide = 2048 };  // widest and highest map the world creates or loads

inline CWorldManager* World() {
  CRoot* root = GetRoot();
  return root ? root->GetWorldManager() : nullptr;
}

// The world's map of that slot, or null.
inline CMap* WorldMap(int map) {
  CWorldManager* world = World();
  return world && world->IsValidMap(map) ? world->maps[map] : nullptr;
}

// trunc() of a position: toward zero, saturated at the int range (NaN gives 0).
inline int Trunc(float value) { return SaturateToInt(value); }

// Moves a tile position onto the map: negatives to 0 first, then past the edge to the
// last column or row.
inline void ClampToMap(const CMap& map, int& x, int& y) {
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  if (x > map.width - 1) x = map.width - 1;
  if (y > map.height - 1) y = map.height - 1;
}

// A unit or object bound as the tables can hold it: 0 to `slots`.
inline int Bounded(int bound, int slots) { return bound < 0 ? 0 : bound > slots ? slots : bound; }

inline Tile& TileAt(CMap& map, int x, int y) { return map.tiles[x + y * map.width]; }
inline const Tile& TileAt(const CMap& map, int x, int y) { return map.tiles[x + y * map.width]; }

// Euclidean distance in tile units, in single precision.
inline float Distance(float x1, float y1, float x2, float y2) {
  const float dx = x1 - x2, dy = y1 - y2;
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace Vorn2DEngine::internal

namespace Vorn2DEngine::internal {

// The root's frame time in seconds, 0 without a root.
inline float FrameTime() {
  CRoot* root = GetRoot();
  return root ? root->frameTime : 0.0f;
}

// Adds the frame time to `timer` and runs `tick` once per whole 0.01 seconds in it, in
// single precision, until `tick` returns false (the timer's owner is gone: nothing is
// touched after that). A frame time that is not finite adds nothing, and ticking stops
// once taking 0.01 no longer changes the timer (a timer near 2^18 seconds), so that the
// loop always ends; a timer the game writes runs its ticks in full (a loaded map brings
// none of a minute or more).
template <typename Tick>
void RunTicks(float& timer, float frameTime, Tick tick) {
  if (std::isfinite(frameTime)) timer += frameTime;
  while (timer >= 0.01f) {
    const float before = timer;
    timer -= 0.01f;
    if (timer == before) {
      timer = 0.0f;
      break;
    }
    if (!tick()) return;
  }
}

// Where a picture of width x height stands for a position (x, y) in tile units: centred
// on the tile's diamond, its bottom edge `feet` pixels below the top of the tile's box,
// moved by the fraction of the position along the isometric axes and by the offsets.
inline void PictureCorner(float x, float y, int offsetX, int offsetY, int width, int height, int feet, int* left,
                          int* top) {
  const int tx = Trunc(x), ty = Trunc(y);
  const long long baseX = 32LL * tx - 32LL * ty, baseY = 16LL * tx + 16LL * ty;
  const float fx = x - float(tx), fy = y - float(ty);
  const int offX = Trunc(32.0f * fx - 32.0f * fy), offY = Trunc(16.0f * fx + 16.0f * fy);
  *left = ClampToInt(baseX + offX + offsetX - width / 2 + 32);
  *top = ClampToInt(baseY + offY + offsetY - static_cast<long long>(height) + feet);
}

// Draws a texture through the graphic system; what the draw reports is not needed.
inline void DrawPicture(int texture, int left, int top, int width, int height, int surface) {
  CRoot* root = GetRoot();
  if (CGraphicSystem* gs = root ? root->GetGraphicSystem() : nullptr) gs->DrawTexture(texture, left, top, width, height, surface);
}

}  // namespace Vorn2DEngine::internal
