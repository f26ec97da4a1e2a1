#pragma once
// Helpers shared by the graphic system, its render surfaces and textures.
#include <cstring>

#include "../../core/Types.h"
#include "../../render/Display.h"
#include "../SurfaceDescription.h"

namespace Vorn2DEngine::graphics {

constexpr uint32_t kColourKey = 0x00FF00FF;

// Coordinates are worked out in 64 bits and handed to the platform clamped into a range
// no surface reaches, so that no sum there can overflow.
inline int ClampCoordinate(long long v) {
  constexpr long long kLimit = 1LL << 30;
  return static_cast<int>(v < -kLimit ? -kLimit : v > kLimit ? kLimit : v);
}

inline platform::Rect MakeRect(long long left, long long top, long long right, long long bottom) {
  return platform::Rect{ClampCoordinate(left), ClampCoordinate(top), ClampCoordinate(right),
                        ClampCoordinate(bottom)};
}

// The description of an off-screen plain surface with the engine's source colour key.
inline void DescribeOffscreen(SurfaceDescription& d, int width, int height) {
  std::memset(&d, 0, sizeof(d));
  d.size = sizeof(SurfaceDescription);
  d.flags = 0x10007;  // caps, height, width, source colour key
  d.caps = 0x40;      // off-screen plain
  d.width = static_cast<uint32_t>(width);
  d.height = static_cast<uint32_t>(height);
  d.colourKeyLow = kColourKey;
  d.colourKeyHigh = kColourKey;
}

// Gives the surface a clipper of the one rectangle (0, 0, width, height), logging the
// step that failed. The clipper is kept in `clipper` as soon as it exists.
bool AttachClipper(platform::Display* display, platform::Surface* surface, int width, int height,
                   platform::Clipper** clipper);

// The graphic system whose display makes a texture's or render surface's surface: the
// one that made the object, or else (an object the game made itself) the current
// root's; null without either.
CGraphicSystem* MadeBy(CGraphicSystem* owner);

// Lost surfaces are restored on the spot, whatever the restore answers.
inline void RestoreIfLost(platform::Surface* s) {
  if (s && s->IsLost()) s->Restore();
}

}  // namespace Vorn2DEngine::graphics
