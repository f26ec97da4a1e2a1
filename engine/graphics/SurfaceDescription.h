#pragma once
#include <cstdint>

namespace Vorn2DEngine {

// The 108-byte scratch description the graphic system and render surfaces keep in
// their public layout; it records the last surface they asked the display for.
struct SurfaceDescription {
  uint32_t size;
  uint32_t flags;
  uint32_t height;
  uint32_t width;
  uint32_t caps;
  uint32_t colourKeyLow;
  uint32_t colourKeyHigh;
  uint32_t backBufferCount;
  uint32_t reserved[19];
};
static_assert(sizeof(SurfaceDescription) == 108, "surface description is 108 bytes");

}  // namespace Vorn2DEngine
