// Glyphs on SDL2_ttf, the face found through fontconfig (fontconfig/FaceFiles.h).
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <new>
#include <string>

#include "../Glyphs.h"
#include "../fontconfig/FaceFiles.h"

namespace Vorn2DEngine::platform {

// One opened font with its file path and line height. The destructor closes the font, so the
// object must be gone before the matching TTF_Quit.
struct GlyphFace {
  TTF_Font* font = nullptr;
  std::string path;
  int lineHeight = 0;

  ~GlyphFace() {
    if (font) TTF_CloseFont(font);
  }

  // Opens the face at the largest size whose cell (ascent + descent) fits the height.
  bool Open(const std::string& file, int index, int height) {
    if (file.empty()) return false;
    TTF_Font* f = TTF_OpenFontIndex(file.c_str(), height, index);
    if (!f) return false;
    // The point size starts at the wanted height and drops by one until the cell fits: for height
    // 16, cells of 19, 17 and 16 pixels at sizes 16, 15 and 14 stop it at 14. At size 1 it stops
    // even if the cell is still taller.
    for (int size = height; size > 1 && TTF_FontHeight(f) > height; --size) TTF_SetFontSize(f, size - 1);
    font = f;
    path = file;
    lineHeight = std::max(TTF_FontLineSkip(f), TTF_FontHeight(f));
    return true;
  }
};

namespace glyphs {

GlyphFace* Open(const char* family, int height, int weight) {
  // SDL_ttf counts its initialisations, so each failure path below undoes this one and a returned
  // face keeps it until Close.
  if (TTF_Init() != 0) return nullptr;
  GlyphFace* face = new (std::nothrow) GlyphFace();
  if (!face) {
    TTF_Quit();
    return nullptr;
  }
  int index = 0;
  // A failed attempt leaves the face's font null, so the same object can take the next candidate.
  if (!face->Open(face_files::Find(family ? family : "", height, weight, &index), index, height) &&
      !face->Open(face_files::Find("sans-serif", height, weight, &index), index, height) &&
      !face->Open(face_files::kLastResortFace, 0, height)) {
    delete face;
    TTF_Quit();
    return nullptr;
  }
  return face;
}

void Close(GlyphFace* face) {
  if (!face) return;
  delete face;
  TTF_Quit();
}

const char* Path(const GlyphFace* face) { return face->path.c_str(); }
int LineHeight(const GlyphFace* face) { return face->lineHeight; }

int Width(GlyphFace* face, const char* text) {
  int w = 0, h = 0;
  if (TTF_SizeText(face->font, text, &w, &h) != 0) return 0;
  return w;
}

bool Render(GlyphFace* face, const char* text, int* width, int* height, std::vector<uint8_t>* coverage) {
  // With opaque white text the glyph's coverage ends up in the alpha channel, which ARGB8888 keeps
  // in the top byte.
  SDL_Surface* s = TTF_RenderText_Blended(face->font, text, SDL_Color{255, 255, 255, 255});
  if (!s) return false;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(s);
  if (!argb) return false;
  *width = argb->w;
  *height = argb->h;
  coverage->resize(static_cast<size_t>(argb->w) * argb->h);
  for (int y = 0; y < argb->h; ++y) {
    // Rows are stepped by pitch, in bytes, because a surface may pad them; the coverage array is
    // packed.
    const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(argb->pixels) +
                                                            static_cast<long>(y) * argb->pitch);
    for (int x = 0; x < argb->w; ++x) (*coverage)[static_cast<size_t>(y) * argb->w + x] = row[x] >> 24;
  }
  SDL_FreeSurface(argb);
  return true;
}

}  // namespace glyphs
}  // namespace Vorn2DEngine::platform
