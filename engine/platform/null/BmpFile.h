#pragma once
// Windows and OS/2 bitmap files (BMP) read by the engine's own code: 1, 2, 4 and 8 bits
// through a palette, 16, 24 and 32 bits plain or under colour masks (BI_BITFIELDS,
// BI_ALPHABITFIELDS), run-length rows (RLE4, RLE8), bottom-up or top-down.
#include <cstddef>
#include <cstdint>

#include "../ImageFiles.h"

namespace Vorn2DEngine::platform::bmp_file {

// Whether the bytes start as a bitmap file ("BM").
bool IsBitmap(const uint8_t* data, size_t size);

// The picture the file holds, at its own size (image->bitmapFile set). The header's
// size is checked before anything is decoded: sides up to 32768, at most 2^26 pixels,
// an uncompressed picture's rows in the file, a run-length one at most 1024 pixels a
// byte of the file or 2^20 pixels. False for a damaged file or one failing the checks.
bool Decode(const uint8_t* data, size_t size, DecodedImage* image);

}  // namespace Vorn2DEngine::platform::bmp_file
