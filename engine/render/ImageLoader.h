#pragma once
// Bitmap files (BMP of every depth and compression, PNG) decoded and scaled.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Vorn2DEngine::platform {

// A decoded picture: width x height pixels of 0x00RRGGBB, row by row, top row first.
// A pixel that the file marks transparent holds kTransparent, which is no colour.
class Bitmap {
 public:
  static constexpr uint32_t kTransparent = 0xFF000000u;

  Bitmap(int width, int height) : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height) {}
  int Width() const { return width_; }
  int Height() const { return height_; }
  uint32_t* Row(int y) { return pixels_.data() + static_cast<size_t>(y) * width_; }
  const uint32_t* Row(int y) const { return pixels_.data() + static_cast<size_t>(y) * width_; }

 private:
  int width_, height_;
  std::vector<uint32_t> pixels_;
};

class ImageLoader {
 public:
  // Reads the file and scales it to width x height, nearest neighbour; a size of 0
  // keeps the image's own size in that direction. Pixels that a PNG marks transparent
  // (alpha 0 at 8 bits, so a 16-bit alpha below 256; the tRNS colour or palette
  // entries) are Bitmap::kTransparent. Null when the file cannot be read
  // or decoded, or the size is negative (step "Image.Load").
  static Bitmap* Load(const char* path, int width, int height);
};

}  // namespace Vorn2DEngine::platform
