#pragma once
// Glyphs of a font face: finding a face, measuring a line and rendering it as coverage.
// The layouts around them (wrapping, centring, clipping, caching) are the engine's own
// (engine/render/Text.cpp). Implemented by the platform backend.
#include <cstdint>
#include <vector>

namespace Vorn2DEngine::platform {

struct GlyphFace;  // the backend's own face

namespace glyphs {

// The face of that family, cell height in pixels and weight (100..900) through the
// system's font configuration, which falls back to a sans face when the family is
// missing. Null when no face at all can be opened.
GlyphFace* Open(const char* family, int height, int weight);
void Close(GlyphFace* face);

// The path of the face's file, and the distance from one line to the next.
const char* Path(const GlyphFace* face);
int LineHeight(const GlyphFace* face);

// The width of the zero-terminated text as one line (0 when it cannot be measured).
int Width(GlyphFace* face, const char* text);
// The text as one line of coverage, one byte per pixel, row after row. False (and
// nothing rendered) on failure.
bool Render(GlyphFace* face, const char* text, int* width, int* height, std::vector<uint8_t>* coverage);

}  // namespace glyphs
}  // namespace Vorn2DEngine::platform
