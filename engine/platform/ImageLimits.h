#pragma once
// The sizes a picture file may declare before it is decoded (ImageFiles.h), checked by
// every backend's decoders.
#include <cstdint>

namespace Vorn2DEngine::platform::image_limits {

constexpr long long kMaxSide = 32768;
constexpr long long kMaxPixels = 1LL << 26;
// A compressed picture (run-length BMP, PNG) may declare at most 1024 pixels for each
// byte of its file, or 2^20 pixels whatever its size: real pictures stay far below (a
// one-colour PNG holds about 300 pixels a byte, run-length rows at most 127), so this
// refuses only files that cannot hold what they declare, before anything is allocated.
constexpr long long kPixelsPerCompressedByte = 1024;
constexpr long long kCompressedPixelsAlways = 1LL << 20;

inline bool SidesFit(long long width, long long height) {
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

inline bool FitsCompressed(long long pixels, long long fileSize) {
  return pixels <= kCompressedPixelsAlways || pixels <= kPixelsPerCompressedByte * fileSize;
}

}  // namespace Vorn2DEngine::platform::image_limits
