// The engine's text: word-wrapped text in a rectangle and one line placed by its top
// centre, with the lines and widths drawn every frame cached. The glyphs come from the
// platform (platform/Glyphs.h). Limits: the rendered lines kept hold at most 8 MiB and
// the measured widths 1 MiB (each cache is emptied when the next entry would pass its
// figure); a line of more than 256 characters is measured by the sum of its
// characters' advances (no kerning) and only the characters that can reach the clip
// rectangle are rendered, so its cost follows what can be seen, not its length.
#include <algorithm>
#include <iterator>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "../common/Faults.h"
#include "../platform/Glyphs.h"
#include "Text.h"

namespace Vorn2DEngine::platform {

namespace {

constexpr size_t kLineCacheBytes = 8u << 20;   // rendered lines: coverage and text
constexpr size_t kWidthCacheBytes = 1u << 20;  // measured widths: text
constexpr size_t kEntryBytes = 64;             // an entry's own memory in its cache, roughly
constexpr size_t kExactChars = 256;            // longer lines: advances summed, visible part rendered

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
  size_t cacheBytes = 0, widthBytes = 0;
  std::string key;
  int advances[256];  // of each character alone; -1 until measured

  FontFace() { std::fill(std::begin(advances), std::end(advances), -1); }
  ~FontFace() { glyphs::Close(glyphs); }

  int Advance(char c) {
    int& a = advances[static_cast<unsigned char>(c)];
    if (a < 0) {
      const char one[2] = {c, '\0'};
      a = c ? std::max(glyphs::Width(glyphs, one), 0) : 0;
    }
    return a;
  }

  int Width(std::string_view text) {
    if (text.empty()) return 0;
    if (text.size() > kExactChars) {
      long long sum = 0;
      for (char c : text) sum += Advance(c);
      return static_cast<int>(std::min<long long>(sum, 1 << 30));
    }
    key.assign(text);
    auto it = widths.find(key);
    if (it != widths.end()) return it->second;
    const int w = glyphs::Width(glyphs, key.c_str());
    const size_t cost = key.size() + kEntryBytes;
    if (widthBytes + cost > kWidthCacheBytes) {
      widths.clear();
      widthBytes = 0;
    }
    widths.emplace(key, w);
    widthBytes += cost;
    return w;
  }

  const RenderedLine& Render(std::string_view text) {
    key.assign(text);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    RenderedLine line;
    if (!text.empty() && !glyphs::Render(glyphs, key.c_str(), &line.width, &line.height, &line.coverage)) {
      line = RenderedLine();
    }
    const size_t cost = key.size() + kEntryBytes + line.coverage.capacity();
    if (cacheBytes + cost > kLineCacheBytes) {
      cache.clear();
      cacheBytes = 0;
    }
    cacheBytes += cost;
    return cache.emplace(key, std::move(line)).first->second;
  }

  // A long line is cut to the characters that can reach the clip rectangle (with a
  // margin for overhangs); the cut is placed by the advances before it.
  void Draw(Canvas& canvas, std::string_view text, int x, int y, ColourRef colour, const Rect& clip) {
    if (text.size() > kExactChars) {
      const long long margin = 2LL * lineHeight + 8;
      const long long from = static_cast<long long>(clip.left) - x - margin;
      const long long to = static_cast<long long>(clip.right) - x + margin;
      size_t first = 0;
      long long at = 0;
      while (first < text.size() && at + Advance(text[first]) < from) at += Advance(text[first++]);
      const long long start = at;
      size_t last = first;
      while (last < text.size() && at <= to) at += Advance(text[last++]);
      if (first == last) return;
      text = text.substr(first, last - first);
      x = static_cast<int>(x + start);
    }
    const RenderedLine& line = Render(text);
    if (line.coverage.empty()) return;
    canvas.BlendMask(line.coverage.data(), line.width, line.width, line.height, x, y, colour, clip);
  }

  size_t CachedBytes() const { return cacheBytes + widthBytes; }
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
size_t Font::CachedBytes() const { return face_->CachedBytes(); }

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
