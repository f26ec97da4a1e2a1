#pragma once
// The engine's text font and its two layouts: word-wrapped text in a rectangle, and
// one line placed by its top centre. Glyphs are anti-aliased and blended in the colour
// over what the canvas holds; the background stays as it is.
#include <cstddef>
#include <memory>

#include "Canvas.h"

namespace Vorn2DEngine::platform {

struct FontFace;

class Font {
 public:
  // The face of that family, cell height in pixels and weight (100..900), found
  // through the system's font configuration, which falls back to a sans face when the
  // family is missing. Null only when no face at all can be opened (step "Font.Create").
  static Font* Create(const char* family, int height, int weight);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Draws the text in the layout rectangle, breaking lines at '\n' and between words
  // where a line would pass the right edge, each line left-aligned or centred in the
  // rectangle; one line follows another at the line height. Everything is clipped to
  // the rectangle.
  void DrawWrapped(Canvas& canvas, const char* text, const Rect& layout, bool centred,
                   ColourRef colour);
  // Draws the text as one line whose top centre is at (x, y), clipped to the canvas.
  void DrawLineAt(Canvas& canvas, const char* text, int x, int y, ColourRef colour);

  // The width of the text as one line, and the distance from one line to the next.
  int LineWidth(const char* text, int length);
  int LineHeight() const;
  // The path of the face file in use (for the log and tests).
  const char* FacePath() const;
  // What the caches of rendered lines and measured widths hold, in bytes: at most
  // 9 MiB (8 MiB of lines, 1 MiB of widths).
  size_t CachedBytes() const;

 private:
  Font();
  std::unique_ptr<FontFace> face_;
};

}  // namespace Vorn2DEngine::platform
