// Bitmaps for textures: a decoded file (platform/ImageFiles.h) scaled nearest neighbour
// to the size asked for, with a PNG's transparent pixels marked.
#include <new>

#include "../common/Faults.h"
#include "../platform/ImageFiles.h"
#include "ImageLoader.h"
#include "NearestNeighbour.h"

namespace Vorn2DEngine::platform {
namespace {

constexpr int kMaxSide = 32768;

}  // namespace

Bitmap* ImageLoader::Load(const char* path, int width, int height) {
  if (ShouldFail("Image.Load")) return nullptr;
  if (!path || width < 0 || height < 0 || width > kMaxSide || height > kMaxSide) return nullptr;
  DecodedImage image;
  if (!image_files::Decode(path, &image)) return nullptr;
  const int sw = image.width, sh = image.height;
  const int w = width ? width : sw, h = height ? height : sh;
  // In a PNG a pixel of alpha 0 (or of its tRNS colour or palette entry) is transparent.
  // A bitmap file's fourth byte is not transparency.
  const bool keyed = !image.bitmapFile;
  if (static_cast<long long>(w) * h > (1LL << 28)) return nullptr;
  Bitmap* bitmap = new (std::nothrow) Bitmap(w, h);
  if (!bitmap) return nullptr;
  if (sw == 0 || sh == 0) return bitmap;
  std::vector<int> columns(static_cast<size_t>(w));
  NearestNeighbourWalk sx(0, sw, w);
  for (int x = 0; x < w; ++x) columns[x] = sx.Next();
  NearestNeighbourWalk sy(0, sh, h);
  for (int y = 0; y < h; ++y) {
    const uint32_t* s = image.pixels.data() + static_cast<size_t>(sy.Next()) * sw;
    uint32_t* d = bitmap->Row(y);
    for (int x = 0; x < w; ++x) {
      const uint32_t p = s[columns[x]];
      d[x] = keyed && (p >> 24) == 0 ? Bitmap::kTransparent : (p & 0x00FFFFFFu);
    }
  }
  return bitmap;
}

}  // namespace Vorn2DEngine::platform
