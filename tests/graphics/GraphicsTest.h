#pragma once
// A root initialised at 800 x 600 for the graphics tests, with readers of the log and
// of the pixels of the back buffer and of render surfaces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Faults.h"
#include "core/CRoot.h"
#include "graphics/CGraphicSystem.h"
#include "graphics/CRenderSurface.h"
#include "graphics/CTexture.h"
#include "render/Display.h"

namespace vorn_test {

class GraphicsTest : public ::testing::Test {
 protected:
  // Starts the engine; returns the graphic system (which exists even when its Init failed).
  Vorn2DEngine::CGraphicSystem* Start(int bitsPerPixel = 32, int width = 800, int height = 600);
  void TearDown() override;

  // The lines the graphic system wrote to the log, in order (the other subsystems'
  // lines left out).
  std::vector<std::string> Log() const;
  bool Logged(const std::string& line) const;

  // Raw pixel of the back buffer, or of the render surface in that slot.
  uint32_t Pixel(int x, int y, int surface = -1) const;
  // How many pixels of the surface hold the value, inside [x0, x1) x [y0, y1) (all when omitted).
  int Count(uint32_t value, int surface = -1) const;
  // The bounding box {left, top, right, bottom} of the pixels different from `background`.
  struct Box {
    int left, top, right, bottom;
    bool empty() const { return right <= left; }
  };
  Box InkBox(uint32_t background, int surface = -1) const;

  // A render surface of the size in the slot.
  Vorn2DEngine::CRenderSurface* MakeRenderSurface(int slot, float width, float height);

  Vorn2DEngine::CRoot* root = nullptr;
  Vorn2DEngine::CGraphicSystem* gs = nullptr;

 private:
  const Vorn2DEngine::platform::Surface* SurfaceOf(int surface) const;
};

}  // namespace vorn_test
