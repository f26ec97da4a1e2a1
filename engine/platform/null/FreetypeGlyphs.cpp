// Glyphs on FreeType directly, the face found through fontconfig (fontconfig/FaceFiles.h)
// as the SDL backend finds it, and sized and laid out as SDL2_ttf does: the largest
// size whose cell (ascent + descent) fits the height, glyphs hinted, kerned and placed
// on the baseline at the ascent, coverage as FreeType renders it. The pixels come close
// to SDL2_ttf's but are not the same bit for bit.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <new>
#include <string>

#include "../Glyphs.h"
#include "../fontconfig/FaceFiles.h"

namespace Vorn2DEngine::platform {
namespace {

int Ceil26_6(FT_Long v) { return static_cast<int>(((v + 63) & -64) / 64); }

}  // namespace

struct GlyphFace {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  std::string path;
  int ascent = 0, height = 0, lineHeight = 0;

  ~GlyphFace() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }

  // Sets the size and reads the cell's metrics from it.
  bool SetSize(int size) {
    if (FT_Set_Char_Size(face, 0, size * 64, 0, 0) != 0) return false;
    const FT_Fixed scale = face->size->metrics.y_scale;
    ascent = Ceil26_6(FT_MulFix(face->ascender, scale));
    const int descent = Ceil26_6(FT_MulFix(face->descender, scale));
    height = ascent - descent;
    lineHeight = std::max(Ceil26_6(FT_MulFix(face->height, scale)), height);
    return true;
  }

  // Opens the face at the largest size whose cell fits the height.
  bool Open(const std::string& file, int index, int cell) {
    if (file.empty()) return false;
    FT_Face f = nullptr;
    if (FT_New_Face(library, file.c_str(), index, &f) != 0) return false;
    if (!FT_IS_SCALABLE(f)) {
      FT_Done_Face(f);
      return false;
    }
    if (face) FT_Done_Face(face);
    face = f;
    if (!SetSize(cell)) return false;
    for (int size = cell; size > 1 && height > cell; --size) SetSize(size - 1);
    path = file;
    return true;
  }
};

namespace {

// One glyph of a line: where its coverage lands and its bitmap, row after row.
struct PlacedGlyph {
  int x = 0, top = 0, width = 0, rows = 0;
  std::vector<uint8_t> coverage;
};

// Lays the 8-bit Latin-1 text out on one line: each glyph hinted, kerned against the
// one before it, advanced by its rounded advance. The width covers the advances and
// any ink beyond them; `glyphs` (when asked for) gets the rendered glyphs.
int LayOut(GlyphFace* f, const char* text, std::vector<PlacedGlyph>* glyphs) {
  FT_Face face = f->face;
  int pen = 0, right = 0, left = 0;
  FT_UInt previous = 0;
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
    const FT_UInt index = FT_Get_Char_Index(face, *c);  // Latin-1 is Unicode's first 256
    if (previous && index && FT_HAS_KERNING(face)) {
      FT_Vector kern;
      if (FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &kern) == 0) pen += static_cast<int>(kern.x >> 6);
    }
    previous = index;
    // Rendered also when only measured, so that a measured line is as wide as its picture.
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& b = slot->bitmap;
    const int x = pen + slot->bitmap_left;
    left = std::min(left, x);
    right = std::max(right, x + static_cast<int>(b.width));
    if (glyphs && b.pixel_mode == FT_PIXEL_MODE_GRAY) {
      PlacedGlyph g;
      g.x = x;
      g.top = f->ascent - slot->bitmap_top;
      g.width = static_cast<int>(b.width);
      g.rows = static_cast<int>(b.rows);
      g.coverage.resize(static_cast<size_t>(g.width) * g.rows);
      for (int y = 0; y < g.rows; ++y)
        for (int i = 0; i < g.width; ++i)
          g.coverage[static_cast<size_t>(y) * g.width + i] = b.buffer[static_cast<long>(y) * b.pitch + i];
      glyphs->push_back(std::move(g));
    }
    pen += static_cast<int>((slot->advance.x + 32) >> 6);
  }
  // Ink left of the line's start (a first glyph hanging left) widens it there.
  if (glyphs && left < 0)
    for (PlacedGlyph& g : *glyphs) g.x -= left;
  return std::max(pen, right) - left;
}

}  // namespace

namespace glyphs {

GlyphFace* Open(const char* family, int height, int weight) {
  GlyphFace* face = new (std::nothrow) GlyphFace();
  if (!face) return nullptr;
  int index = 0;
  if (FT_Init_FreeType(&face->library) != 0 ||
      (!face->Open(face_files::Find(family ? family : "", height, weight, &index), index, height) &&
       !face->Open(face_files::Find("sans-serif", height, weight, &index), index, height) &&
       !face->Open(face_files::kLastResortFace, 0, height))) {
    delete face;
    return nullptr;
  }
  return face;
}

void Close(GlyphFace* face) { delete face; }

const char* Path(const GlyphFace* face) { return face->path.c_str(); }
int LineHeight(const GlyphFace* face) { return face->lineHeight; }

int Width(GlyphFace* face, const char* text) { return std::max(LayOut(face, text, nullptr), 0); }

bool Render(GlyphFace* face, const char* text, int* width, int* height, std::vector<uint8_t>* coverage) {
  std::vector<PlacedGlyph> placed;
  const int w = LayOut(face, text, &placed);
  if (w <= 0) return false;
  const int h = face->height;
  coverage->assign(static_cast<size_t>(w) * h, 0);
  for (const PlacedGlyph& g : placed) {
    for (int y = std::max(0, -g.top); y < g.rows && g.top + y < h; ++y) {
      uint8_t* row = coverage->data() + static_cast<size_t>(g.top + y) * w;
      for (int x = std::max(0, -g.x); x < g.width && g.x + x < w; ++x) {
        uint8_t& to = row[g.x + x];
        to = std::max(to, g.coverage[static_cast<size_t>(y) * g.width + x]);
      }
    }
  }
  *width = w;
  *height = h;
  return true;
}

}  // namespace glyphs
}  // namespace Vorn2DEngine::platform
