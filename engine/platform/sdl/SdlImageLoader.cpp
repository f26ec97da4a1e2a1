// Bitmap files: BMP decoded through SDL2_image, PNG through libpng (png/PngDecoder.h).
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "../../common/LittleEndian.h"
#include "../../common/RegularFile.h"
#include "../ImageFiles.h"
#include "../ImageLimits.h"
#include "../png/PngDecoder.h"
#include "SdlFailures.h"

namespace Vorn2DEngine::platform {
namespace {

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

using ::Vorn2DEngine::internal::Load32;

// The picture size a BMP header declares, checked before anything is decoded
// (ImageLimits.h): an uncompressed bitmap's rows must be in the file, and a run-length
// one must fit the bound on its pixels per byte. False for anything else.
bool PlausibleBitmapHeader(SDL_RWops* rw) {
  uint8_t h[32] = {};
  const Sint64 size = SDL_RWsize(rw);
  const Sint64 start = SDL_RWtell(rw);
  const size_t got = SDL_RWread(rw, h, 1, sizeof(h));
  SDL_RWseek(rw, start, RW_SEEK_SET);
  if (got < 26) return false;
  long long w = 0, ht = 0;
  const uint32_t infoSize = Load32(h + 14);
  unsigned bpp = 0, compression = 0;
  if (infoSize == 12) {
    w = h[18] | h[19] << 8;
    ht = h[20] | h[21] << 8;
    bpp = h[24] | h[25] << 8;
  } else {
    if (got < 32) return false;
    w = static_cast<int32_t>(Load32(h + 18));
    ht = static_cast<int32_t>(Load32(h + 22));
    bpp = h[28] | h[29] << 8;
    compression = h[30] | h[31] << 8;
  }
  if (ht < 0) ht = -ht;
  if (!image_limits::SidesFit(w, ht)) return false;
  // Plain rows (BI_RGB) and rows under colour masks (BI_BITFIELDS, BI_ALPHABITFIELDS)
  // are stored uncompressed: all of them must be in the file.
  const bool uncompressed = compression == 0 || compression == 3 || compression == 6;
  if (uncompressed && bpp > 0 && bpp <= 32) {
    const long long stride = ((w * bpp + 31) / 32) * 4;
    return stride * ht <= size;
  }
  return image_limits::FitsCompressed(w * ht, size);
}

}  // namespace

namespace image_files {

bool Decode(const char* path, DecodedImage* image) {
  // Only a regular file: a FIFO or a device would block or read without end.
  std::FILE* file = OpenRegularFile(path);
  if (!file) return false;
  uint8_t start[4] = {};
  const size_t got = std::fread(start, 1, sizeof(start), file);
  if (png::IsPng(start, got)) {
    const bool decoded = png::Decode(file, image);
    std::fclose(file);
    return decoded;
  }
  std::rewind(file);
  SDL_RWops* rw = SDL_RWFromFP(file, SDL_TRUE);
  if (!rw) {
    std::fclose(file);
    sdl::KeepCause("Image.Load");
    return false;
  }
  if (!IMG_isBMP(rw) || !PlausibleBitmapHeader(rw)) {
    SDL_RWclose(rw);
    return false;
  }
  SurfacePtr decoded(IMG_Load_RW(rw, 1));
  if (!decoded) {
    sdl::KeepCause("Image.Load");
    return false;
  }
  SurfacePtr argb(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
  decoded.reset();  // not needed beside the converted copy
  if (!argb) return false;
  image->width = argb->w;
  image->height = argb->h;
  image->bitmapFile = true;
  image->pixels.resize(static_cast<size_t>(argb->w) * argb->h);
  if (SDL_MUSTLOCK(argb.get())) SDL_LockSurface(argb.get());
  for (int y = 0; y < argb->h; ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(argb->pixels) + static_cast<long>(y) * argb->pitch;
    std::memcpy(image->pixels.data() + static_cast<size_t>(y) * argb->w, row, static_cast<size_t>(argb->w) * 4);
  }
  if (SDL_MUSTLOCK(argb.get())) SDL_UnlockSurface(argb.get());
  return true;
}

}  // namespace image_files
}  // namespace Vorn2DEngine::platform
