// The engine's text: word-wrapped text in a rectangle and one line placed by its top
// centre, with the lines and widths drawn every frame cached. The glyphs come from the
// platform (platform/Glyphs.h). Limits: the caches keep what is drawn again and again
// and let go of text drawn once (a figure that changes, a name typed): an entry that was
// not used while 512 KiB of new lines (64 KiB of new widths) were added is dropped, so
// they hold what the game keeps drawing and at most twice those figures more; whatever
// is drawn, the rendered lines hold at most 8 MiB and the widths 1 MiB (each cache is
// emptied when the next entry would pass its figure). A line of more than 256
// characters is measured by the sum of its characters' advances (no kerning) and only
// the characters that can reach the clip rectangle are rendered, so its cost follows
// what can be seen, not its length.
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
constexpr size_t kLineGenerationBytes = 512u << 10;  // new lines after which an unused one goes
constexpr size_t kWidthGenerationBytes = 64u << 10;  // the same for widths
constexpr size_t kEntryBytes = 64;             // an entry's own memory in its cache, roughly
constexpr size_t kExactChars = 256;            // longer lines: advances summed, visible part rendered

// A line of text as coverage: one byte per pixel.
struct RenderedLine {
  int width = 0, height = 0;
  std::vector<uint8_t> coverage;
};

// Values by text, each entry marked with the generation it was last used in. A
// generation ends when the entries added during it pass `generationBytes`; the entries
// not used during it are then dropped. A text used again before that many new bytes
// came after it stays, however long the game runs; one used once goes, and with it the
// memory a game drawing ever new figures would otherwise pile up to `limit`. The whole
// is bounded by `limit`: the cache is emptied when the next entry would pass it.
template <typename Value>
class TextCache {
 public:
  TextCache(size_t limit, size_t generationBytes) : limit_(limit), generationBytes_(generationBytes) {}

  // The entry of `key`, marked as used, or null.
  Value* Find(const std::string& key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    it->second.generation = generation_;
    return &it->second.value;
  }

  // Adds an entry that costs `cost` bytes; `key` must not be in the cache.
  Value& Add(const std::string& key, Value value, size_t cost) {
    if (added_ + cost > generationBytes_) EndGeneration();
    if (bytes_ + cost > limit_) {
      entries_.clear();
      bytes_ = 0;
    }
    bytes_ += cost;
    added_ += cost;
    return entries_.emplace(key, Entry{std::move(value), cost, generation_}).first->second.value;
  }

  size_t Bytes() const { return bytes_; }

 private:
  struct Entry {
    Value value;
    size_t cost;
    unsigned generation;
  };

  void EndGeneration() {
    for (auto it = entries_.begin(); it != entries_.end();) {
      if (it->second.generation != generation_) {
        bytes_ -= it->second.cost;
        it = entries_.erase(it);
      } else {
        ++it;
      }
    }
    ++generation_;
    added_ = 0;
  }

  std::unordered_map<std::string, Entry> entries_;
  const size_t limit_, generationBytes_;
  size_t bytes_ = 0;  // what the entries cost
  size_t added_ = 0;  // what the entries added in this generation cost
  unsigned generation_ = 0;
};

}  // namespace

struct FontFace {
  GlyphFace* glyphs = nullptr;
  int lineHeight = 0;
  // Text drawn every frame is measured and rendered once: the layouts look their
  // pieces up here, through a key buffer that keeps its memory from call to call.
  TextCache<RenderedLine> lines{kLineCacheBytes, kLineGenerationBytes};
  TextCache<int> widths{kWidthCacheBytes, kWidthGenerationBytes};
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
    if (const int* known = widths.Find(key)) return *known;
    return widths.Add(key, glyphs::Width(glyphs, key.c_str()), key.size() + kEntryBytes);
  }

  const RenderedLine& Render(std::string_view text) {
    key.assign(text);
    if (const RenderedLine* known = lines.Find(key)) return *known;
    RenderedLine line;
    if (!text.empty() && !glyphs::Render(glyphs, key.c_str(), &line.width, &line.height, &line.coverage)) {
      line = RenderedLine();
    }
    const size_t cost = key.size() + kEntryBytes + line.coverage.capacity();
    return lines.Add(key, std::move(line), cost);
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

  size_t CachedBytes() const { return lines.Bytes() + widths.Bytes(); }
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
