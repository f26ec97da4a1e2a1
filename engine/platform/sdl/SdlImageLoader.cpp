// Bitmap files (BMP and PNG) through SDL2_image, scaled nearest neighbour to the size
// asked for.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "../Faults.h"
#include "../ImageLoader.h"
#include "../RegularFile.h"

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
// allocates it: a file under 1 KiB never costs more than about 10 MB.
constexpr long long kPixelsPerCompressedByte = 1024;
constexpr long long kCompressedPixelsAlways = 1LL << 20;

bool FitsCompressed(long long pixels, Sint64 fileSize) {
  return pixels <= kCompressedPixelsAlways || pixels <= kPixelsPerCompressedByte * fileSize;
}

uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint32_t Be32(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// Every chunk of a PNG, up to and with its end chunk, must lie inside the file: reading
// past the end, the decoder is handed stale bytes (SDL_image does not check its reads),
// so that a chunk declaring 2^31 bytes has it checksum that much of nothing.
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

Bitmap* ImageLoader::Load(const char* path, int width, int height) {
  if (ShouldFail("Image.Load")) return nullptr;
  if (!path || width < 0 || height < 0 || width > kMaxSide || height > kMaxSide) return nullptr;
  std::FILE* file = OpenRegularFile(path);
  if (!file) return nullptr;
  SDL_RWops* rw = SDL_RWFromFP(file, SDL_TRUE);
  if (!rw) {
    std::fclose(file);
    return nullptr;
  }
  const bool bitmapFile = IMG_isBMP(rw) != 0;
  if ((!bitmapFile && !IMG_isPNG(rw)) || !PlausibleHeader(rw, bitmapFile)) {
    SDL_RWclose(rw);
    return nullptr;
  }
  SurfacePtr image(IMG_Load_RW(rw, 1));
  if (!image) return nullptr;
  SurfacePtr argb(SDL_ConvertSurfaceFormat(image.get(), SDL_PIXELFORMAT_ARGB8888, 0));
  image.reset();  // not needed beside the converted copy
  if (!argb) return nullptr;
  const int sw = argb->w, sh = argb->h;
  const int w = width ? width : sw, h = height ? height : sh;
  // In a PNG a pixel of alpha 0 (or of its transparent palette entry) is transparent.
  // A bitmap file's fourth byte is not transparency.
  const bool keyed = !bitmapFile;
  if (static_cast<long long>(w) * h > (1LL << 28)) return nullptr;
  Bitmap* bitmap = new (std::nothrow) Bitmap(w, h);
  if (!bitmap) return nullptr;
  if (sw == 0 || sh == 0) return bitmap;
  std::vector<int> columns(static_cast<size_t>(w));
  for (int x = 0; x < w; ++x) columns[x] = static_cast<int>((2LL * x + 1) * sw / (2LL * w));
  if (SDL_MUSTLOCK(argb.get())) SDL_LockSurface(argb.get());
  for (int y = 0; y < h; ++y) {
    const int sy = static_cast<int>((2LL * y + 1) * sh / (2LL * h));
    const uint32_t* s = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                          static_cast<long>(sy) * argb->pitch);
    uint32_t* d = bitmap->Row(y);
    for (int x = 0; x < w; ++x) {
      const uint32_t p = s[columns[x]];
      d[x] = keyed && (p >> 24) == 0 ? Bitmap::kTransparent : (p & 0x00FFFFFFu);
    }
  }
  if (SDL_MUSTLOCK(argb.get())) SDL_UnlockSurface(argb.get());
  return bitmap;
}

}  // namespace Vorn2DEngine::platform
