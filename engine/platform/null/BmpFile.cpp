// Bitmap files read by the engine's own code, for the backends without an image
// library: the file and info headers (OS/2's 12-byte one and Windows' 40 to 124-byte
// ones), the palette, and rows plain, under colour masks or run-length encoded.
#include "BmpFile.h"

#include <algorithm>
#include <new>

#include "../../common/LittleEndian.h"
#include "../ImageLimits.h"

namespace Vorn2DEngine::platform::bmp_file {
namespace {

enum Compression : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };
constexpr size_t kFileHeader = 14;

using ::Vorn2DEngine::internal::Load16;
using ::Vorn2DEngine::internal::Load32;

// One colour channel under a mask, widened to 8 bits as SDL2 widens it (so both
// backends give the same pixels): 5 bits by 255 / 31, 6 bits as 4 v + v / 24 (full
// green is 0xFE), others by 255 / their largest value, wider ones by their top 8 bits.
struct Channel {
  int shift = 0, bits = 0;
  explicit Channel(uint32_t mask = 0) {
    if (!mask) return;
    while (!(mask & 1)) mask >>= 1, ++shift;
    while (mask & 1) mask >>= 1, ++bits;
  }
  uint32_t Of(uint32_t pixel) const {
    if (bits == 0) return 0;
    const uint32_t v = (pixel >> shift) & ((1u << bits) - 1);
    if (bits >= 8) return v >> (bits - 8);
    if (bits == 6) return v * 4 + v / 24;
    return v * 255 / ((1u << bits) - 1);
  }
};

struct Header {
  long long width = 0, height = 0;
  bool topDown = false;
  uint32_t bpp = 0, compression = kRgb;
  uint32_t masks[3] = {};
  size_t paletteAt = 0;
  uint32_t paletteEntry = 4;  // bytes of one palette entry (3 in OS/2 files)
  uint32_t colours = 0;
  size_t pixelsAt = 0;
};

bool ReadHeader(const uint8_t* d, size_t size, Header* h) {
  if (size < kFileHeader + 12) return false;
  const uint32_t infoSize = Load32(d + 14);
  h->pixelsAt = Load32(d + 10);
  if (infoSize == 12) {
    h->width = Load16(d + 18);
    h->height = Load16(d + 20);
    h->bpp = Load16(d + 24);
    h->paletteEntry = 3;
  } else {
    if (infoSize < 40 || size < kFileHeader + 40) return false;
    h->width = static_cast<int32_t>(Load32(d + 18));
    h->height = static_cast<int32_t>(Load32(d + 22));
    h->bpp = Load16(d + 28);
    h->compression = Load32(d + 30);
    h->colours = Load32(d + 46);
  }
  if (h->height < 0) {
    h->height = -h->height;
    h->topDown = true;
  }
  h->paletteAt = kFileHeader + infoSize;
  const bool masked = h->compression == kBitFields || h->compression == kAlphaBitFields;
  if (masked) {
    // Inside a header of 52 bytes or more, else right after the 40-byte header.
    const size_t at = kFileHeader + 40;
    if (size < at + 12) return false;
    for (int i = 0; i < 3; ++i) h->masks[i] = Load32(d + at + 4 * i);
    if (infoSize == 40) h->paletteAt += h->compression == kAlphaBitFields ? 16 : 12;
  } else if (h->bpp == 16) {
    h->masks[0] = 0x7C00, h->masks[1] = 0x03E0, h->masks[2] = 0x001F;
  } else {
    h->masks[0] = 0x00FF0000, h->masks[1] = 0x0000FF00, h->masks[2] = 0x000000FF;
  }
  return true;
}

// The size checks, before anything is decoded.
bool Plausible(const Header& h, size_t size) {
  if (!image_limits::SidesFit(h.width, h.height)) return false;
  const bool uncompressed = h.compression == kRgb || h.compression == kBitFields || h.compression == kAlphaBitFields;
  if (uncompressed && h.bpp > 0 && h.bpp <= 32) {
    const long long stride = ((h.width * h.bpp + 31) / 32) * 4;
    return stride * h.height <= static_cast<long long>(size);
  }
  return image_limits::FitsCompressed(h.width * h.height, static_cast<long long>(size));
}

// Reads the palette; false when it does not fit the file or the depth.
bool ReadPalette(const uint8_t* d, size_t size, Header& h, std::vector<uint32_t>* palette) {
  const uint32_t most = 1u << h.bpp;
  if (h.colours == 0) {
    // As many entries as the depth has, or as stand between the headers and the pixels.
    h.colours = most;
    if (h.pixelsAt > h.paletteAt) h.colours = std::min<size_t>(most, (h.pixelsAt - h.paletteAt) / h.paletteEntry);
  }
  if (h.colours > most) return false;
  if (h.paletteAt + static_cast<size_t>(h.colours) * h.paletteEntry > size) return false;
  palette->resize(h.colours);
  for (uint32_t i = 0; i < h.colours; ++i) {
    const uint8_t* e = d + h.paletteAt + static_cast<size_t>(i) * h.paletteEntry;
    (*palette)[i] = 0xFF000000u | e[2] << 16 | e[1] << 8 | e[0];
  }
  return true;
}

// Rows from the bottom (or the top) of the picture, in file order.
uint32_t* RowOf(DecodedImage* image, const Header& h, long long fileRow) {
  const long long y = h.topDown ? fileRow : h.height - 1 - fileRow;
  return image->pixels.data() + static_cast<size_t>(y) * image->width;
}

bool DecodePlain(const uint8_t* d, size_t size, const Header& h, const std::vector<uint32_t>& palette,
                 DecodedImage* image) {
  const size_t stride = static_cast<size_t>(((h.width * h.bpp + 31) / 32) * 4);
  if (h.pixelsAt > size || stride * h.height > size - h.pixelsAt) return false;
  const Channel r(h.masks[0]), g(h.masks[1]), b(h.masks[2]);
  for (long long row = 0; row < h.height; ++row) {
    const uint8_t* s = d + h.pixelsAt + row * stride;
    uint32_t* out = RowOf(image, h, row);
    for (long long x = 0; x < h.width; ++x) {
      uint32_t p = 0;
      switch (h.bpp) {
        case 1: case 2: case 4: case 8: {
          const long long bit = x * h.bpp;
          const uint32_t index = (s[bit / 8] >> (8 - h.bpp - bit % 8)) & ((1u << h.bpp) - 1);
          if (index >= palette.size()) return false;
          out[x] = palette[index];
          continue;
        }
        case 16: p = Load16(s + 2 * x); break;
        case 24: p = s[3 * x] | s[3 * x + 1] << 8 | s[3 * x + 2] << 16; break;
        case 32: p = Load32(s + 4 * x); break;
      }
      out[x] = 0xFF000000u | r.Of(p) << 16 | g.Of(p) << 8 | b.Of(p);
    }
  }
  return true;
}

// Run-length rows: pairs of (count, index) or escapes (0: end of row, 1: end of
// picture, 2: a move, more: that many indices as they are, to a word's end). Pixels
// no run reaches keep the palette's first colour.
bool DecodeRunLength(const uint8_t* d, size_t size, const Header& h, const std::vector<uint32_t>& palette,
                     DecodedImage* image) {
  if (h.pixelsAt > size) return false;
  const bool four = h.compression == kRle4;
  for (uint32_t& p : image->pixels) p = palette[0];
  long long x = 0, row = 0;
  bool bad = false;
  auto put = [&](uint32_t index) {
    if (index >= palette.size()) bad = true;
    else if (x < h.width && row < h.height) RowOf(image, h, row)[x] = palette[index];
    ++x;
  };
  auto putByte = [&](uint8_t v, bool second) { put(four ? (second ? v & 15 : v >> 4) : v); };
  size_t at = h.pixelsAt;
  while (at + 2 <= size && row < h.height && !bad) {
    const uint8_t n = d[at], v = d[at + 1];
    at += 2;
    if (n > 0) {
      for (int i = 0; i < n; ++i) putByte(v, i % 2 == 1);
      continue;
    }
    if (v == 0) {
      x = 0, ++row;
    } else if (v == 1) {
      break;
    } else if (v == 2) {
      if (at + 2 > size) break;
      x += d[at], row += d[at + 1];
      at += 2;
    } else {
      const size_t bytes = four ? (v + 1u) / 2 : v;
      if (at + bytes > size) break;
      for (int i = 0; i < v; ++i) putByte(d[at + (four ? i / 2 : i)], i % 2 == 1);
      at += (bytes + 1) & ~size_t{1};
    }
  }
  return !bad;
}

}  // namespace

bool IsBitmap(const uint8_t* data, size_t size) { return size >= 2 && data[0] == 'B' && data[1] == 'M'; }

bool Decode(const uint8_t* data, size_t size, DecodedImage* image) {
  Header h;
  if (!IsBitmap(data, size) || !ReadHeader(data, size, &h) || !Plausible(h, size)) return false;
  std::vector<uint32_t> palette;
  const bool indexed = h.bpp == 1 || h.bpp == 2 || h.bpp == 4 || h.bpp == 8;
  if (indexed && !ReadPalette(data, size, h, &palette)) return false;
  bool runLength = false;
  switch (h.compression) {
    case kRgb: break;
    case kRle8: runLength = h.bpp == 8; break;
    case kRle4: runLength = h.bpp == 4; break;
    case kBitFields:
    case kAlphaBitFields:
      if (h.bpp != 16 && h.bpp != 32) return false;
      // In 16 bits only the masks SDL2 takes: 5/6/5 and 5/5/5.
      if (h.bpp == 16 && !(h.masks[0] == 0xF800 && h.masks[1] == 0x07E0 && h.masks[2] == 0x001F) &&
          !(h.masks[0] == 0x7C00 && h.masks[1] == 0x03E0 && h.masks[2] == 0x001F))
        return false;
      break;
    default: return false;
  }
  if (h.compression != kRgb && h.compression != kBitFields && h.compression != kAlphaBitFields && !runLength)
    return false;
  if (!indexed && h.bpp != 16 && h.bpp != 24 && h.bpp != 32) return false;
  if (runLength && h.topDown) return false;
  image->width = static_cast<int>(h.width);
  image->height = static_cast<int>(h.height);
  image->bitmapFile = true;
  image->pixels.assign(static_cast<size_t>(h.width * h.height), 0);
  return runLength ? DecodeRunLength(data, size, h, palette, image) : DecodePlain(data, size, h, palette, image);
}

}  // namespace Vorn2DEngine::platform::bmp_file
