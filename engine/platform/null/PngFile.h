#pragma once
// PNG files decoded through libpng.
#include <cstddef>
#include <cstdint>

#include "../ImageFiles.h"

namespace Vorn2DEngine::platform::png_file {

// Whether the bytes start with the PNG signature.
bool IsPng(const uint8_t* data, size_t size);

// The picture the file holds, at its own size, as 0xAARRGGBB (a palette's transparent
// entries and a transparent colour give alpha as the file's tRNS chunk says). The
// header's size is checked before anything is decoded: sides up to 32768, at most 2^26
// pixels and 1024 pixels a byte of the file or 2^20 pixels, and every chunk up to the
// end chunk inside the file. False for a damaged file or one failing the checks.
bool Decode(const uint8_t* data, size_t size, DecodedImage* image);

}  // namespace Vorn2DEngine::platform::png_file
