// Bitmap files without an image library: the file read whole, then BMP through the
// engine's own reader and PNG through libpng.
#include <cstdio>
#include <vector>

#include "../ImageFiles.h"
#include "../RegularFile.h"
#include "BmpFile.h"
#include "PngFile.h"

namespace Vorn2DEngine::platform::image_files {
namespace {

bool ReadWhole(std::FILE* file, std::vector<uint8_t>* bytes) {
  if (std::fseek(file, 0, SEEK_END) != 0) return false;
  const long size = std::ftell(file);
  if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) return false;
  bytes->resize(static_cast<size_t>(size));
  return std::fread(bytes->data(), 1, bytes->size(), file) == bytes->size();
}

}  // namespace

bool Decode(const char* path, DecodedImage* image) {
  // Only a regular file: a FIFO or a device would block or read without end.
  std::FILE* file = OpenRegularFile(path);
  if (!file) return false;
  std::vector<uint8_t> bytes;
  const bool read = ReadWhole(file, &bytes);
  std::fclose(file);
  if (!read) return false;
  if (bmp_file::IsBitmap(bytes.data(), bytes.size())) return bmp_file::Decode(bytes.data(), bytes.size(), image);
  return png_file::Decode(bytes.data(), bytes.size(), image);
}

}  // namespace Vorn2DEngine::platform::image_files
