// The engine's text: word-wrapped text in a rectangle and one line placed by its top
// centre, with the lines and widths drawn every frame cached. The glyphs come from the
// platform (platform/Glyphs.h).
#include <algorithm>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "../platform/Faults.h"
#include "../platform/Glyphs.h"
#include "../platform/Text.h"

namespace Vorn2DEngine::platform {

namespace {

constexpr size_t kCachedLines = 512;
constexpr size_t kCachedWidths = 4096;

// A line of text as coverage: one byte per pixel.
struct RenderedLine {
  int width = 0, height = 0;
  std::vector<uint8_t> coverage;
};

}  // namespace

struct FontFace {
  GlyphFace* glyphs = nullptr;
  int lineHeight = 0;
  // Text drawn every frame is measured and rendered once: the layouts look their
  // pieces up here, through a key buffer that keeps its memory from call to call.
  std::unordered_map<std::string, RenderedLine> cache;
  std::unordered_map<std::string, int> widths;
  std::string key;

  ~FontFace() { glyphs::Close(glyphs); }

  int Width(std::string_view text) {
    if (text.empty()) return 0;
    key.assign(text);
    auto it = widths.find(key);
    if (it != widths.end()) return it->second;
    const int w = glyphs::Width(glyphs, key.c_str());
    if (widths.size() >= kCachedWidths) widths.clear();
    widths.emplace(key, w);
    return w;
  }

  const RenderedLine& Render(std::string_view text) {
    key.assign(text);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    if (cache.size() >= kCachedLines) cache.clear();
    RenderedLine& line = cache[key];
    if (text.empty()) return line;
    if (!glyphs::Render(glyphs, key.c_str(), &line.width, &line.height, &line.coverage)) {
      line = RenderedLine();
    }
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

Font* Font::Create(const char* family, int height, int weight) {
  if (ShouldFail("Font.Create")) return nullptr;
  if (height <= 0) return nullptr;
  auto face = std::unique_ptr<FontFace>(new (std::nothrow) FontFace());
  if (!face) return nullptr;
  face->glyphs = glyphs::Open(family, height, weight);
  if (!face->glyphs) return nullptr;
  face->lineHeight = glyphs::LineHeight(face->glyphs);
  Font* font = new (std::nothrow) Font();
  if (!font) return nullptr;  // the face closes itself
  font->face_ = std::move(face);
  return font;
}

int Font::LineWidth(const char* text, int length) {
  return face_->Width(std::string_view(text, static_cast<size_t>(length)));
}
int Font::LineHeight() const { return face_->lineHeight; }
const char* Font::FacePath() const { return glyphs::Path(face_->glyphs); }

void Font::DrawWrapped(Canvas& canvas, const char* text, const Rect& layout, bool centred, ColourRef colour) {
  if (!text) return;
  const Rect clip = layout;
  const int maxWidth = layout.right - layout.left;
  long long y = layout.top;
  auto emit = [&](std::string_view line) {
    if (y < layout.bottom && y + face_->lineHeight > std::max(layout.top, 0)) {
      int x = layout.left;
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
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
    start = end + 1;

    // Lines break after the last whole word that fits; a word wider than the
    // rectangle stands on a line of its own. The spaces at a break are dropped.
    size_t i = 0;
    do {
      const size_t lineStart = i;
      size_t lineEnd = i;
      bool any = false;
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

void Font::DrawLineAt(Canvas& canvas, const char* text, int x, int y, ColourRef colour) {
  if (!text || !*text) return;
  const std::string_view line(text);
  const Rect clip{0, 0, canvas.Width(), canvas.Height()};
  face_->Draw(canvas, line, static_cast<int>(x - face_->Width(line) / 2), y, colour, clip);
}

}  // namespace Vorn2DEngine::platform
