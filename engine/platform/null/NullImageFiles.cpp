// Bitmap files without an image library: BMP read whole through the engine's own
// reader, PNG through libpng (png/PngDecoder.h).
#include <cstdio>
#include <vector>

#include "../../common/RegularFile.h"
#include "../ImageFiles.h"
#include "../png/PngDecoder.h"
#include "BmpFile.h"

namespace Vorn2DEngine::platform::image_files {
namespace {

bool ReadWhole(std::FILE* file, std::vector<uint8_t>* bytes) {
  if (std::fseek(file, 0, SEEK_END) != 0) return false;
  const long size = std::ftell(file);
  if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) return false;
  bytes->resize(static_cast<size_t>(size));
  return std::fread(bytes->data(), 1, bytes->size(), file) == bytes->size();
}

bool DecodeOpen(std::FILE* file, DecodedImage* image) {
  uint8_t start[4] = {};
  const size_t got = std::fread(start, 1, sizeof(start), file);
  if (png::IsPng(start, got)) return png::Decode(file, image);
  if (!bmp_file::IsBitmap(start, got)) return false;
  std::vector<uint8_t> bytes;
  return ReadWhole(file, &bytes) && bmp_file::Decode(bytes.data(), bytes.size(), image);
}

}  // namespace

bool Decode(const char* path, DecodedImage* image) {
  // Only a regular file: a FIFO or a device would block or read without end.
  std::FILE* file = OpenRegularFile(path);
  if (!file) return false;
  const bool decoded = DecodeOpen(file, image);
  std::fclose(file);
  return decoded;
}

}  // namespace Vorn2DEngine::platform::image_files
