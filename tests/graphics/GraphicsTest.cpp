/*
 * Runs an engine root for the length of a test and reads back what it logged and drew. Start sets
 * root and gs, so it has to come before the pixel readers, which find their surface through gs.
 * TearDown ends the root's life.
 */
#include "GraphicsTest.h"

#include <algorithm>

#include "support/Support.h"

using namespace Vorn2DEngine;

namespace vorn_test {

namespace {
const char* kLogFile = "graphics.log";
}

CGraphicSystem* GraphicsTest::Start(int bitsPerPixel, int width, int height) {
  root = CreateRoot();
  EXPECT_TRUE(root->Init(kLogFile, width, height, bitsPerPixel));
  gs = root->GetGraphicSystem();
  return gs;
}

void GraphicsTest::TearDown() {
  // Faults go first, so that one left armed cannot strike during Shutdown or in the next test.
  platform::DisarmAllFaults();
  // The root is still null when a test was skipped before calling Start.
  if (root) {
    root->Shutdown();
    delete root;
    root = nullptr;
  }
}

std::vector<std::string> GraphicsTest::Log() const {
  std::vector<std::string> lines;
  for (const std::string& line : ReadLines(kLogFile))
    if (line.find("DirectDraw") != std::string::npos || line.rfind("Failed to load texture: ", 0) == 0 ||
        line == "Failed to get surface DC")
      lines.push_back(line);
  return lines;
}

bool GraphicsTest::Logged(const std::string& line) const {
  const auto lines = Log();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

const platform::Surface* GraphicsTest::SurfaceOf(int surface) const {
  return surface < 0 ? gs->backBuffer : gs->renderSurfaces[surface]->surface;
}

uint32_t GraphicsTest::Pixel(int x, int y, int surface) const { return SurfaceOf(surface)->PixelAt(x, y); }

int GraphicsTest::Count(uint32_t value, int surface) const {
  const platform::Surface* s = SurfaceOf(surface);
  int n = 0;
  for (int y = 0; y < s->Height(); ++y)
    for (int x = 0; x < s->Width(); ++x) n += s->PixelAt(x, y) == value;
  return n;
}

GraphicsTest::Box GraphicsTest::InkBox(uint32_t background, int surface) const {
  const platform::Surface* s = SurfaceOf(surface);
  // The box starts inside out, so the first differing pixel sets all four sides; right and bottom
  // are exclusive, and a lone pixel at (5, 7) gives {5, 7, 6, 8}.
  Box b{s->Width(), s->Height(), 0, 0};
  for (int y = 0; y < s->Height(); ++y)
    for (int x = 0; x < s->Width(); ++x)
      if (s->PixelAt(x, y) != background) {
        b.left = std::min(b.left, x);
        b.top = std::min(b.top, y);
        b.right = std::max(b.right, x + 1);
        b.bottom = std::max(b.bottom, y + 1);
      }
  // With no differing pixel, left is still the width and right 0.
  if (b.right <= b.left) b = Box{0, 0, 0, 0};
  return b;
}

CRenderSurface* GraphicsTest::MakeRenderSurface(int slot, float width, float height) {
  EXPECT_TRUE(gs->CreateRenderSurface(slot));
  CRenderSurface* rs = gs->renderSurfaces[slot];
  EXPECT_TRUE(rs->Create(width, height));
  return rs;
}

}  // namespace vorn_test
