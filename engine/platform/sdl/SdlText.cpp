// The engine font on SDL2_ttf, its face found through fontconfig; the layouts are the
// engine's own: word wrapping, centring and clipping to the layout rectangle.
#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "../Faults.h"
#include "../Text.h"

namespace Vorn2DEngine::platform {

namespace {

// The free sans face that is always installed with the engine's dependencies.
constexpr const char* kLastResortFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Both limits count entries. A map that reaches its limit is emptied as a whole before the next
// insertion, so no order of use has to be kept.
constexpr size_t kCachedLines = 512;
constexpr size_t kCachedWidths = 4096;

// A line of text as coverage: one byte per pixel.
struct RenderedLine {
  // Width and height stay 0 and the coverage stays empty when there is nothing to draw. Rows
  // follow each other without padding, so the width is also the mask's pitch.
  int width = 0, height = 0;
  std::vector<uint8_t> coverage;
};

// Asks fontconfig for the file of the scalable face nearest to the family, weight and pixel
// height. The result is an empty path if any step fails, which Open turns down. The index selects
// a face inside a collection file and is written only when there is a match.
std::string FindFace(const char* family, int height, int weight, int* index) {
  std::string path;
  if (!FcInit()) return path;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return path;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  // Fontconfig has its own weight scale, so an OpenType weight such as 400 or 700 has to be
  // converted.
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddDouble(pattern, FC_PIXEL_SIZE, height);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // The configuration's rules and then the defaults must be applied to the pattern before
  // matching, as FcFontMatch expects.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  // A missing family is matched by the configuration's default, a sans face.
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  if (match) {
    // This string belongs to the match, so it is copied into the path before the pattern is
    // destroyed.
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
      path = reinterpret_cast<const char*>(file);
    if (FcPatternGetInteger(match, FC_INDEX, 0, index) != FcResultMatch) *index = 0;
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return path;
}

}  // namespace

// An open font with its caches. It owns the TTF_Font and, once that is open, also the TTF_Init
// made by Font::Create.
struct FontFace {
  TTF_Font* font = nullptr;
  std::string path;
  int lineHeight = 0;
  // Text drawn every frame is measured and rendered once: the layouts look their
  // pieces up here, through a key buffer that keeps its memory from call to call.
  std::unordered_map<std::string, RenderedLine> cache;
  std::unordered_map<std::string, int> widths;
  std::string key;

  // The font has to be closed before the library is shut down. Without an open font there is
  // nothing to balance here, because Font::Create then calls TTF_Quit itself.
  ~FontFace() {
    if (font) {
      TTF_CloseFont(font);
      TTF_Quit();
    }
  }

  // Opens the face at the largest size whose cell (ascent + descent) fits the height.
  bool Open(const std::string& file, int index, int height) {
    if (file.empty()) return false;
    TTF_Font* f = TTF_OpenFontIndex(file.c_str(), height, index);
    if (!f) return false;
    // Starts with the height as the point size and steps down. For a height of 20 whose cell
    // measures 24, it tries 19, 18 and so on until the cell is 20 or less, or size 1 is reached.
    for (int size = height; size > 1 && TTF_FontHeight(f) > height; --size) TTF_SetFontSize(f, size - 1);
    font = f;
    path = file;
    // The line skip can be smaller than the cell in some fonts; the larger of the two keeps
    // wrapped lines from overlapping.
    lineHeight = std::max(TTF_FontLineSkip(f), TTF_FontHeight(f));
    return true;
  }

  // Gives the width in pixels, measured at the first request and then taken from the cache. A text
  // that cannot be measured is remembered as 0 wide.
  int Width(std::string_view text) {
    if (text.empty()) return 0;
    key.assign(text);
    auto it = widths.find(key);
    if (it != widths.end()) return it->second;
    int w = 0, h = 0;
    if (TTF_SizeText(font, key.c_str(), &w, &h) != 0) w = 0;
    if (widths.size() >= kCachedWidths) widths.clear();
    widths.emplace(key, w);
    return w;
  }

  // The reference points into the cache and holds until a later call empties it, so use it before
  // rendering another text. Growth of the map alone does not move its entries.
  const RenderedLine& Render(std::string_view text) {
    key.assign(text);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    if (cache.size() >= kCachedLines) cache.clear();
    // The entry is made before rendering, so a text that fails to render stays cached as an empty
    // line and is not tried again at each frame.
    RenderedLine& line = cache[key];
    if (text.empty()) return line;
    SDL_Surface* s = TTF_RenderText_Blended(font, key.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) return line;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!argb) return line;
    line.width = argb->w;
    line.height = argb->h;
    line.coverage.resize(static_cast<size_t>(line.width) * line.height);
    for (int y = 0; y < line.height; ++y) {
      // Rows are reached through the surface's pitch, which may be larger than width * 4.
      const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(argb->pixels) +
                                                              static_cast<long>(y) * argb->pitch);
      // The text is rendered in white, so only the alpha in the top byte matters: it is the
      // coverage, and the colour is applied when blending.
      for (int x = 0; x < line.width; ++x) line.coverage[static_cast<size_t>(y) * line.width + x] = row[x] >> 24;
    }
    SDL_FreeSurface(argb);
    return line;
  }

  void Draw(Canvas& canvas, std::string_view text, int x, int y, ColourRef colour, const Rect& clip) {
    const RenderedLine& line = Render(text);
    if (line.coverage.empty()) return;
    canvas.BlendMask(line.coverage.data(), line.width, line.width, line.height, x, y, colour, clip);
  }
};

Font::Font() = default;
Font::~Font() = default;

// Each successful TTF_Init needs one TTF_Quit. The failing paths call it here while no font is
// open; after a face has opened, its destructor does. The caller owns the returned font.
Font* Font::Create(const char* family, int height, int weight) {
  if (ShouldFail("Font.Create")) return nullptr;
  if (height <= 0) return nullptr;
  if (TTF_Init() != 0) return nullptr;
  auto face = std::unique_ptr<FontFace>(new (std::nothrow) FontFace());
  if (!face) {
    TTF_Quit();
    return nullptr;
  }
  int index = 0;
  if (!face->Open(FindFace(family ? family : "", height, weight, &index), index, height) &&
      !face->Open(FindFace("sans-serif", height, weight, &index), index, height) &&
      !face->Open(kLastResortFace, 0, height)) {
    TTF_Quit();
    return nullptr;
  }
  Font* font = new (std::nothrow) Font();
  if (!font) return nullptr;  // the face closes itself
  font->face_ = std::move(face);
  return font;
}

// The text need not end at the length given, but the length must not be negative.
int Font::LineWidth(const char* text, int length) {
  return face_->Width(std::string_view(text, static_cast<size_t>(length)));
}
int Font::LineHeight() const { return face_->lineHeight; }
const char* Font::FacePath() const { return face_->path.c_str(); }

// Splits the text at newlines, wraps each paragraph to the layout's width and stops at the first
// line that would start at or below its bottom.
void Font::DrawWrapped(Canvas& canvas, const char* text, const Rect& layout, bool centred, ColourRef colour) {
  if (!text) return;
  const Rect clip = layout;
  const int maxWidth = layout.right - layout.left;
  // Wider than int so that adding line heights near the int limit cannot overflow.
  long long y = layout.top;
  auto emit = [&](std::string_view line) {
    // Lines wholly above the canvas are not drawn, yet they still move y on, so the lines after
    // them keep their places.
    if (y < layout.bottom && y + face_->lineHeight > std::max(layout.top, 0)) {
      int x = layout.left;
      // A line wider than the layout gives a negative offset and sticks out on both sides, where
      // the clip cuts it.
      if (centred) x = layout.left + (maxWidth - face_->Width(line)) / 2;
      face_->Draw(canvas, line, x, static_cast<int>(y), colour, clip);
    }
    y += face_->lineHeight;
  };

  const std::string_view all(text);
  size_t start = 0;
  while (start <= all.size() && y < layout.bottom) {
    size_t end = all.find('\n', start);
    if (end == std::string_view::npos) end = all.size();
    std::string_view paragraph = all.substr(start, end - start);
    // Removes the carriage return of a CR LF line end, which would otherwise be measured and
    // drawn.
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
    start = end + 1;

    // Lines break after the last whole word that fits; a word wider than the
    // rectangle stands on a line of its own. The spaces at a break are dropped.
    size_t i = 0;
    // Runs at least once, so an empty paragraph still emits a line and takes up its height.
    do {
      const size_t lineStart = i;
      size_t lineEnd = i;
      bool any = false;
      // Each turn adds one word with the spaces before it. With room for "aa bb" only, "aa bb cc"
      // gets to k = 2, then 5, and stops at 8 as too wide; the line ends at 5 and the next starts
      // at 6.
      for (size_t j = i; j < paragraph.size() || !any;) {
        size_t k = j;
        while (k < paragraph.size() && paragraph[k] == ' ') ++k;
        while (k < paragraph.size() && paragraph[k] != ' ') ++k;
        if (any && face_->Width(paragraph.substr(lineStart, k - lineStart)) > maxWidth) break;
        lineEnd = k;
        any = true;
        j = k;
        if (k >= paragraph.size()) break;
      }
      std::string_view line = paragraph.substr(lineStart, lineEnd - lineStart);
      while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
      emit(line);
      i = lineEnd;
      while (i < paragraph.size() && paragraph[i] == ' ') ++i;
    } while (i < paragraph.size() && y < layout.bottom);
    if (end == all.size()) break;
  }
}

// Here x is the middle of the line and y its top; the text is not wrapped and is clipped to the
// canvas alone.
void Font::DrawLineAt(Canvas& canvas, const char* text, int x, int y, ColourRef colour) {
  if (!text || !*text) return;
  const std::string_view line(text);
  const Rect clip{0, 0, canvas.Width(), canvas.Height()};
  face_->Draw(canvas, line, static_cast<int>(x - face_->Width(line) / 2), y, colour, clip);
}

}  // namespace Vorn2DEngine::platform
