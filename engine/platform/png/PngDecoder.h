#pragma once
// PNG files decoded with libpng into 32-bit pixels: the one PNG decoder of every
// platform backend (a backend with a PNG reader of its own would not use it).
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "../ImageFiles.h"

namespace Vorn2DEngine::platform::png {

// Whether a file starting with these bytes is taken for a PNG: the first four bytes of
// the signature, as SDL2_image tells PNGs apart (libpng checks the other four).
bool IsPng(const uint8_t* start, size_t size);

// Decodes the PNG that `file` holds from its first byte into 0xAARRGGBB pixels, 8 bits
// a channel, whatever the file's colour type, bit depth and interlacing: palettes and
// grey are expanded to their colours, a tRNS colour or palette entry becomes alpha
// (compared at the file's own depth), 16-bit samples keep their high byte. Gamma and
// colour-space chunks are not applied: the pixels are the file's samples.
//
// The header's size is checked before anything is decoded (ImageLimits.h: sides up to
// 32768, at most 2^26 pixels and 1024 pixels a byte of the file or 2^20 pixels), and
// every chunk up to the end chunk must lie inside the file. The chunks after the image
// data are read too: a damaged end chunk fails the file. False when the checks fail
// (no cause kept) or the file is damaged (libpng's message kept as the cause of
// "Image.Load"). The file stays open, its position anywhere.
bool Decode(std::FILE* file, DecodedImage* image);

}  // namespace Vorn2DEngine::platform::png
