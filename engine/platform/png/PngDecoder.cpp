// PNG files through libpng, read from a stdio file.
//
// libpng reports errors by longjmp back to the setjmp of the function that called it.
// Only the two small functions below set that jump point, and nothing between them and
// libpng's error handler owns memory or has a destructor: the picture's buffers and
// libpng's structures belong to Decode, which is never jumped across.
#include "PngDecoder.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#include "../../common/FailureCause.h"
#include "../ImageLimits.h"

namespace Vorn2DEngine::platform::png {
namespace {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "rows are read as B, G, R, A bytes: 0xAARRGGBB in memory order");

uint32_t Be32(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

bool ReadAt(std::FILE* file, long long at, uint8_t* out, size_t length) {
  return std::fseek(file, static_cast<long>(at), SEEK_SET) == 0 && std::fread(out, 1, length, file) == length;
}

// Every chunk, up to and with the end chunk, lies inside the file: a chunk declaring
// 2^31 bytes is refused before libpng is handed anything past the end to checksum.
bool ChunksInsideFile(std::FILE* file, long long size) {
  for (long long at = 8; at + 12 <= size;) {
    uint8_t header[8];
    if (!ReadAt(file, at, header, sizeof(header))) return false;
    const long long length = Be32(header);
    if (length > size - at - 12) return false;
    if (std::memcmp(header + 4, "IEND", 4) == 0) return true;
    at += 12 + length;
  }
  return false;
}

// The picture size the header declares, checked before anything is decoded.
bool PlausibleHeader(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return false;
  const long long size = std::ftell(file);
  uint8_t h[24];
  if (size < static_cast<long long>(sizeof(h)) || !ReadAt(file, 0, h, sizeof(h))) return false;
  const long long w = Be32(h + 16), ht = Be32(h + 20);
  return image_limits::SidesFit(w, ht) && image_limits::FitsCompressed(w * ht, size) && ChunksInsideFile(file, size) &&
         std::fseek(file, 0, SEEK_SET) == 0;
}

// What libpng's callbacks need: the file, and the first error's message.
struct ReadContext {
  std::FILE* file;
  char message[200];
};

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  auto* context = static_cast<ReadContext*>(png_get_error_ptr(png));
  std::snprintf(context->message, sizeof(context->message), "libpng: %s", message ? message : "error");
  png_longjmp(png, 1);
}

// Warnings (a damaged ancillary chunk, which libpng skips) are not failures.
void OnWarning(png_structp, png_const_charp) {}

void ReadBytes(png_structp png, png_bytep data, size_t length) {
  auto* context = static_cast<ReadContext*>(png_get_io_ptr(png));
  if (length > 0 && std::fread(data, 1, length, context->file) != length) png_error(png, "the file ends early");
}

// Reads the header and sets the transformations to 8-bit B, G, R, A rows.
bool ReadHeader(png_structp png, png_infop info, png_uint_32* width, png_uint_32* height) {
  if (setjmp(png_jmpbuf(png))) return false;
  // Only the chunks that make the picture are read (IHDR, PLTE, tRNS, IDAT, IEND);
  // the others are skipped over.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_read_info(png, info);
  png_set_expand(png);  // palette to RGB, grey below 8 bits to 8, tRNS to alpha
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);  // opaque alpha where the file has none
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  *width = png_get_image_width(png, info);
  *height = png_get_image_height(png, info);
  if (png_get_rowbytes(png, info) != static_cast<size_t>(*width) * 4) png_error(png, "unexpected row layout");
  return true;
}

// The rows, then the rest of the file up to the end chunk, whose checksums must hold too.
bool ReadRows(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  return true;
}

// libpng's read structures, destroyed on every way out.
struct ReadStructs {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~ReadStructs() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

}  // namespace

bool IsPng(const uint8_t* start, size_t size) { return size >= 4 && std::memcmp(start, "\x89PNG", 4) == 0; }

bool Decode(std::FILE* file, DecodedImage* image) {
  if (!PlausibleHeader(file)) return false;
  ReadContext context{file, {}};
  ReadStructs read;
  read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, OnError, OnWarning);
  if (read.png) read.info = png_create_info_struct(read.png);
  if (!read.info) {
    KeepFailureCause("Image.Load", "libpng: out of memory");
    return false;
  }
  png_set_read_fn(read.png, &context, ReadBytes);
  png_uint_32 width = 0, height = 0;
  if (!ReadHeader(read.png, read.info, &width, &height)) {
    KeepFailureCause("Image.Load", context.message);
    return false;
  }
  std::vector<uint32_t> pixels;
  std::vector<png_bytep> rows;
  try {
    pixels.resize(static_cast<size_t>(width) * height);
    rows.resize(height);
  } catch (const std::bad_alloc&) {
    KeepFailureCause("Image.Load", "out of memory");
    return false;
  }
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = reinterpret_cast<png_bytep>(pixels.data() + static_cast<size_t>(y) * width);
  if (!ReadRows(read.png, rows.data())) {
    KeepFailureCause("Image.Load", context.message);
    return false;
  }
  image->width = static_cast<int>(width);
  image->height = static_cast<int>(height);
  image->bitmapFile = false;
  image->pixels = std::move(pixels);
  return true;
}

}  // namespace Vorn2DEngine::platform::png
