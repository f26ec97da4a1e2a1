// PNG files through libpng, read from memory: every colour type and depth expanded to
// 8-bit BGRA, which is 0xAARRGGBB in the engine's little-endian words.
#include "PngFile.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "ImageLimits.h"

namespace Vorn2DEngine::platform::png_file {
namespace {

constexpr size_t kSignature = 8;

uint32_t Be32(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// Every chunk, up to and with the end chunk, lies inside the file.
bool ChunksInsideFile(const uint8_t* d, size_t size) {
  for (size_t at = kSignature; at + 12 <= size;) {
    const size_t length = Be32(d + at);
    if (length > size - at - 12) return false;
    if (std::memcmp(d + at + 4, "IEND", 4) == 0) return true;
    at += 12 + length;
  }
  return false;
}

bool Plausible(const uint8_t* d, size_t size) {
  if (size < 24) return false;
  const long long w = Be32(d + 16), h = Be32(d + 20);
  return image_limits::SidesFit(w, h) && image_limits::FitsCompressed(w * h, static_cast<long long>(size)) &&
         ChunksInsideFile(d, size);
}

struct Source {
  const uint8_t* data;
  size_t size, at;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  Source* s = static_cast<Source*>(png_get_io_ptr(png));
  if (length > s->size - s->at) png_error(png, "read past the end");
  std::memcpy(out, s->data + s->at, length);
  s->at += length;
}

// libpng's errors end the decoding (through its jump); its warnings say nothing.
void Quiet(png_structp, png_const_charp) {}
void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// The decoding itself, apart from the jump buffer's frame: nothing here may need a
// destructor when libpng jumps out.
bool Read(png_structp png, png_infop info, Source* source, std::vector<png_bytep>* rows, DecodedImage* image) {
  png_set_read_fn(png, source, ReadFromMemory);
  png_read_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  const int type = png_get_color_type(png, info);
  png_set_expand(png);  // palette to RGB, gray below 8 bits to 8, tRNS to alpha
  png_set_strip_16(png);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);  // no alpha: opaque
  png_set_bgr(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) return false;
  image->width = static_cast<int>(w);
  image->height = static_cast<int>(h);
  image->pixels.resize(static_cast<size_t>(w) * h);
  rows->resize(h);
  for (png_uint_32 y = 0; y < h; ++y)
    (*rows)[y] = reinterpret_cast<png_bytep>(image->pixels.data() + static_cast<size_t>(y) * w);
  png_read_image(png, rows->data());
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

bool IsPng(const uint8_t* data, size_t size) { return size >= kSignature && png_sig_cmp(data, 0, kSignature) == 0; }

bool Decode(const uint8_t* data, size_t size, DecodedImage* image) {
  if (!IsPng(data, size) || !Plausible(data, size)) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Quiet);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  Source source{data, size, 0};
  std::vector<png_bytep> rows;
  bool ok = false;
  if (setjmp(png_jmpbuf(png)) == 0) ok = Read(png, info, &source, &rows, image);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) image->pixels.clear();
  image->bitmapFile = false;
  return ok;
}

}  // namespace Vorn2DEngine::platform::png_file
