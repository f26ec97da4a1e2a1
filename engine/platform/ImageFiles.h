#pragma once
// Decoding bitmap files (BMP of every depth and compression, PNG) into 32-bit pixels.
// Scaling and transparency are the engine's own (engine/render/ImageLoader.cpp).
// Implemented by the platform backend.
#include <cstdint>
#include <vector>

namespace Vorn2DEngine::platform {

// A file's picture at its own size: 0xAARRGGBB pixels, row by row, top row first.
struct DecodedImage {
  int width = 0, height = 0;
  bool bitmapFile = false;  // a BMP, whose fourth byte is no transparency
  std::vector<uint32_t> pixels;
};

namespace image_files {

// Reads and decodes the file, which must be a regular file. The header's size is
// checked before anything is decoded (sides up to 32768, at most 2^26 pixels, an
// uncompressed bitmap's rows in the file, a compressed picture at most 1024 pixels a
// byte of its file or 2^20 pixels, a PNG's chunks inside the file up to its end chunk).
// False when the file cannot be read, is no BMP or PNG, or fails those checks.
bool Decode(const char* path, DecodedImage* image);

}  // namespace image_files
}  // namespace Vorn2DEngine::platform
