// Bitmap files: BMP decoded through SDL2_image, PNG through libpng (SdlPngDecoder.h).
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "../ImageFiles.h"
#include "../RegularFile.h"
#include "SdlFailures.h"
#include "SdlPngDecoder.h"

namespace Vorn2DEngine::platform {
namespace {

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

constexpr int kMaxSide = 32768;
constexpr long long kMaxPixels = 1LL << 26;
// A compressed picture (run-length BMP, PNG) may declare at most 1024 pixels for each
// byte of its file, or 2^20 pixels whatever its size. Real pictures stay far below
// (a one-colour PNG holds about 300 pixels a byte, run-length rows at most 127), so
// this refuses only files that cannot hold what they declare, before the decoder
// allocates it: a file under 1 KiB never costs more than about 16 MB.
constexpr long long kPixelsPerCompressedByte = 1024;
constexpr long long kCompressedPixelsAlways = 1LL << 20;

bool FitsCompressed(long long pixels, Sint64 fileSize) {
  return pixels <= kCompressedPixelsAlways || pixels <= kPixelsPerCompressedByte * fileSize;
}

uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint32_t Be32(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// Every chunk of a PNG, up to and with its end chunk, must lie inside the file, checked
// before anything is decoded: a chunk declaring 2^31 bytes is refused at once (SDL_image,
// which read PNGs before, handed libpng stale bytes past the end to checksum).
bool ChunksInsideFile(SDL_RWops* rw, Sint64 size) {
  const Sint64 start = SDL_RWtell(rw);
  bool inside = false;
  for (Sint64 at = 8; at + 12 <= size;) {
    uint8_t header[8];
    if (SDL_RWseek(rw, at, RW_SEEK_SET) != at || SDL_RWread(rw, header, 1, 8) != 8) break;
    const Sint64 length = Be32(header);
    if (length > size - at - 12) break;
    if (std::memcmp(header + 4, "IEND", 4) == 0) {
      inside = true;
      break;
    }
    at += 12 + length;
  }
  SDL_RWseek(rw, start, RW_SEEK_SET);
  return inside;
}

// The picture size a BMP or PNG header declares, checked before anything is decoded:
// no side beyond 32768, no more than 2^26 pixels; an uncompressed bitmap's rows must be
// in the file, and a compressed picture must fit the bound on its pixels per byte.
// False for anything else.
bool PlausibleHeader(SDL_RWops* rw, bool bitmapFile) {
  uint8_t h[32] = {};
  const Sint64 size = SDL_RWsize(rw);
  const Sint64 start = SDL_RWtell(rw);
  const size_t got = SDL_RWread(rw, h, 1, sizeof(h));
  SDL_RWseek(rw, start, RW_SEEK_SET);
  long long w = 0, ht = 0;
  if (bitmapFile) {
    if (got < 26) return false;
    const uint32_t infoSize = Le32(h + 14);
    unsigned bpp = 0, compression = 0;
    if (infoSize == 12) {
      w = h[18] | h[19] << 8;
      ht = h[20] | h[21] << 8;
      bpp = h[24] | h[25] << 8;
    } else {
      if (got < 32) return false;
      w = static_cast<int32_t>(Le32(h + 18));
      ht = static_cast<int32_t>(Le32(h + 22));
      bpp = h[28] | h[29] << 8;
      compression = h[30] | h[31] << 8;
    }
    if (ht < 0) ht = -ht;
    if (w <= 0 || ht <= 0 || w > kMaxSide || ht > kMaxSide || w * ht > kMaxPixels) return false;
    // Plain rows (BI_RGB) and rows under colour masks (BI_BITFIELDS, BI_ALPHABITFIELDS)
    // are stored uncompressed: all of them must be in the file.
    const bool uncompressed = compression == 0 || compression == 3 || compression == 6;
    if (uncompressed && bpp > 0 && bpp <= 32) {
      const long long stride = ((w * bpp + 31) / 32) * 4;
      return stride * ht <= size;
    }
    return FitsCompressed(w * ht, size);
  }
  if (got < 24) return false;
  w = Be32(h + 16);
  ht = Be32(h + 20);
  return w > 0 && ht > 0 && w <= kMaxSide && ht <= kMaxSide && w * ht <= kMaxPixels && FitsCompressed(w * ht, size) &&
         ChunksInsideFile(rw, size);
}

}  // namespace

namespace image_files {

bool Decode(const char* path, DecodedImage* image) {
  // Only a regular file: a FIFO or a device would block or read without end.
  std::FILE* file = OpenRegularFile(path);
  if (!file) return false;
  SDL_RWops* rw = SDL_RWFromFP(file, SDL_TRUE);
  if (!rw) {
    std::fclose(file);
    sdl::KeepCause("Image.Load");
    return false;
  }
  const bool bitmapFile = IMG_isBMP(rw) != 0;
  if ((!bitmapFile && !IMG_isPNG(rw)) || !PlausibleHeader(rw, bitmapFile)) {
    SDL_RWclose(rw);
    return false;
  }
  if (!bitmapFile) {
    const bool decoded = sdl::DecodePng(rw, image);
    SDL_RWclose(rw);
    return decoded;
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
